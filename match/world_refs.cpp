/*
 * Builds the 3D world into shared globals, takes it down again, and loads templates and makes
 * cameras on it. Init3D makes the PSPACE and its palette first, since the VIEW and the three
 * LOCALEs are constructed on it, and hands any failure to Destroy3D, which copes with a half-built
 * world. LoadTemplateRef and MakeGameCamera need ThePspace, so without one they log and return
 * null. Each successful template load adds a reference, and Destroy3D empties the template cache
 * before the PSPACE goes.
 */
#include "match/world_refs.h"

#include <cstdlib>
#include <cstring>

#include "engine/camera.h"
#include "engine/instance.h"
#include "engine/locale.h"
#include "engine/log.h"
#include "engine/pspace.h"
#include "engine/tpl.h"
#include "engine/view.h"
#include "engine/window.h"
#include "match/game_path.h"

LOCALE* WorldLocale = nullptr;
LOCALE* BackgroundLocale = nullptr;
LOCALE* FlatLocale = nullptr;
Window* ScreenWindow = nullptr;
VIEW* MainView = nullptr;

namespace {
const int32_t GAME_CAMERA_FOV = 0x5A0000;                              // 90 degrees
const int32_t GAME_CAMERA_FAR = static_cast<int32_t>(0x8AD00000u);     // -30000.0

// Template names are Windows paths; a host build's file calls want slashes.
TPL* LoadByGameName(const char* name) {
    // The converted path is needed only during TPL_load and is freed whether or not the load
    // worked.
    char* local = HostGamePath(name);
    TPL* tpl = local ? TPL_load(ThePspace, local) : nullptr;
    free(local);
    return tpl;
}
}  // namespace

namespace {
const int32_t WORLD_SPANS = 20000;
const int32_t WORLD_LINES = 400;
const char* const GAME_PALETTE = "material\\crater.ppl";
const int32_t VIEW_FACES = 5000;
const int32_t VIEW_VERTICES = 25000;
const int32_t SPRITE_WIDTH = 640;
const int32_t SPRITE_HEIGHT = 400;
}  // namespace

int Init3D() {
    ThePspace = PSPACE_construct(WORLD_SPANS, WORLD_LINES);
    char* palette = HostGamePath(GAME_PALETTE);
    // palette is the converted file path, not the palette itself; the chain stops at the first
    // null, so nothing is loaded without a PSPACE.
    bool ok = ThePspace && palette && PSPACE_load_palette(ThePspace, palette);
    free(palette);
    if (ok) {
        // All five are attempted without stopping at a failure; the single test at the end catches
        // any null among them.
        MainView = VIEW_construct(ThePspace, VIEW_FACES, VIEW_VERTICES, SPRITE_WIDTH, SPRITE_HEIGHT);
        if (MainView) PSPACE_set_view(ThePspace, MainView);
        ScreenWindow = static_cast<Window*>(calloc(1, sizeof(Window)));
        WorldLocale = LOCALE_construct(ThePspace, WORLD_LOCALE_PLACES);
        BackgroundLocale = LOCALE_construct(ThePspace, BACKGROUND_LOCALE_PLACES);
        FlatLocale = LOCALE_construct(ThePspace, FLAT_LOCALE_PLACES);
        ok = MainView && ScreenWindow && WorldLocale && BackgroundLocale && FlatLocale;
    }
    // Outside the block above because the record may be missing. calloc left its other fields
    // zero, so it has no pixels yet.
    if (ScreenWindow) {
        ScreenWindow->widthMinus1 = 319;
        ScreenWindow->heightMinus1 = 199;
    }
    if (!ok) Destroy3D();
    return ok ? 1 : 0;
}

// Everything built on the PSPACE goes before it. Each pointer is tested and then cleared, so a
// partial world and a second call both work.
void Destroy3D() {
    if (WorldLocale) LOCALE_destroy(WorldLocale);
    if (BackgroundLocale) LOCALE_destroy(BackgroundLocale);
    if (FlatLocale) LOCALE_destroy(FlatLocale);
    WorldLocale = BackgroundLocale = FlatLocale = nullptr;
    free(ScreenWindow);
    ScreenWindow = nullptr;
    if (MainView) {
        // The VIEW is detached first, as PSPACE_destroy would otherwise destroy the current one a
        // second time.
        if (ThePspace) PSPACE_set_view(ThePspace, nullptr);
        VIEW_destroy(MainView);
        MainView = nullptr;
    }
    // The loop takes the head of the template list each time, so it ends only because TPL_destroy
    // unlinks what it destroys.
    if (ThePspace) {
        // The references the game took are held to its end; what is still
        // cached goes before its PSPACE.
        while (ThePspace->templates) TPL_destroy(static_cast<TPL*>(ThePspace->templates->value));
        PSPACE_destroy(ThePspace);
        ThePspace = nullptr;
    }
}

TPL* LoadTemplateRef(const char* name) {
    TPL* tpl = (name && ThePspace) ? LoadByGameName(name) : nullptr;
    if (!tpl) {
        LogMessage("Failed template load %s\n", name ? name : "");
        return nullptr;
    }
    // Added on top of whatever TPL_load counted, one for each successful call.
    tpl->references += 1;
    return tpl;
}

CAMERA* MakeGameCamera(int32_t width, int32_t height, Window* window) {
    CAMERA* camera = ThePspace ? CAMERA_construct(ThePspace) : nullptr;
    if (!camera) {
        LogMessage("Failed camera construct\n");
        return nullptr;
    }
    // A null window gives a camera with a null pane, not a failure.
    Pane* pane = window ? PaneCreate(window, 0, 0, width - 1, height - 1) : nullptr;
    CAMERA_set_projection(camera, 0, GAME_CAMERA_FOV, pane, FIXED_ONE, GAME_CAMERA_FAR);
    INSTANCE_set_position(camera->instance, 0, 0, 0);
    INSTANCE_set_rotation(camera->instance, 0, 0, 0);
    return camera;
}
