// The world's making and unmaking, the game camera constructor and the
// template references. The layout and the game resources are in
// world_layout.cpp and world_resources.cpp.
#include "match/world.h"

#include <cstdlib>

#include "engine/camera.h"
#include "engine/instance.h"
#include "engine/locale.h"
#include "engine/log.h"
#include "engine/pspace.h"
#include "engine/tpl.h"
#include "engine/view.h"
#include "engine/window.h"
#include "match/game_path.h"

// These pointers are null until Init3D sets them, and Destroy3D makes them null again.
LOCALE* WorldLocale = nullptr;
LOCALE* BackgroundLocale = nullptr;
LOCALE* FlatLocale = nullptr;
Window* ScreenWindow = nullptr;
VIEW* MainView = nullptr;
VIEW* FlatView = nullptr;
Pane* HudPanes[HUD_PANES] = {};
int32_t ViewWidth = SCREEN_WIDTH;
int32_t ViewHeight = SCREEN_HEIGHT;

namespace {
// Angles and distances are 16.16 fixed point: 0x5A in the upper half is 90.
const int32_t GAME_CAMERA_FOV = 0x5A0000;                           // 90 degrees
// The upper half 0x8AD0 is 35536, which as a signed 16-bit number is 35536 - 65536 = -30000.
const int32_t GAME_CAMERA_FAR = static_cast<int32_t>(0x8AD00000u);  // -30000.0
const int32_t MAIN_VIEW_FACES = 5000;
const int32_t MAIN_VIEW_VERTICES = 25000;
const int32_t MAIN_VIEW_SPRITE_WIDTH = 640;  // sprites are drawn at twice the screen
const int32_t MAIN_VIEW_SPRITE_HEIGHT = 400;
const int32_t FLAT_VIEW_FACES = 200;
const int32_t FLAT_VIEW_VERTICES = 300;

// Game names are Windows paths; a host build's file calls want slashes.
template <typename Result, typename Load>
Result* WithHostPath(const char* name, Load load) {
    // The converted path lives only for the call of load. A null path skips the load and gives a
    // null result, the same as a failed load.
    char* local = HostGamePath(name);
    Result* result = local ? load(local) : nullptr;
    free(local);
    return result;
}

// The panes Init3D makes: the two spare ones and six over the whole screen.
struct PaneCorners {
    int32_t x0, y0, x1, y1;
};
// In HudPaneIndex order, because Init3D passes entry i on to HudPanes[i]. Corners are inclusive:
// 90 to 93 is 4 columns.
const PaneCorners INITIAL_PANES[HUD_PANES] = {
    {90, 131, 93, 134}, {103, 131, 106, 134}, {0, 0, 320, 200}, {0, 0, 320, 200},
    {0, 0, 320, 200},   {0, 0, 320, 200},     {0, 0, 320, 200}, {0, 0, 320, 200},
};
}  // namespace

void ForgetGameTemplates();

// Taken by reference so the array entry itself is cleared; a later call then cannot free the same
// pane twice.
void FreeHudPanes() {
    for (Pane*& pane : HudPanes) {
        PaneFree(pane);
        pane = nullptr;
    }
}

// All or nothing: the old panes go first, and if one creation fails those already made are freed
// too, leaving every entry null. ScreenWindow must exist by now.
bool MakeHudPanes(const int32_t corners[HUD_PANES][4]) {
    FreeHudPanes();
    for (int i = 0; i < HUD_PANES; ++i) {
        HudPanes[i] = PaneCreate(ScreenWindow, corners[i][0], corners[i][1], corners[i][2], corners[i][3]);
        if (!HudPanes[i]) {
            FreeHudPanes();
            return false;
        }
    }
    return true;
}

// Each failing step frees what the earlier steps made, in reverse order, before it logs. The two
// outputs are written only at the end, so on failure they keep their old values; a new step needs
// its own undo in every branch after it.
LOCALE* SetupWorld(Window** window, VIEW** view, int32_t width, int32_t height, uint8_t* pixels,
                   const char* paletteFile) {
    PSPACE* pspace = PSPACE_construct(WORLD_SPANS, WORLD_LINES);
    if (!pspace) {
        LogMessage("PSPACE bad construct\n");
        return nullptr;
    }
    ThePspace = pspace;
    Window* record = static_cast<Window*>(calloc(1, sizeof(Window)));
    if (!record) {
        PSPACE_destroy(pspace);
        LogMessage("Memory Error");
        return nullptr;
    }
    record->pixels = pixels;
    record->pixelCopy = pixels;
    // Stored as the last valid column and row: 320 x 200 becomes 319 and 199.
    record->widthMinus1 = width - 1;
    record->heightMinus1 = height - 1;
    // The result is only tested here; the palette is loaded into pspace and nothing below uses the
    // pointer.
    PALETTE* palette =
        WithHostPath<PALETTE>(paletteFile, [pspace](const char* p) { return PSPACE_load_palette(pspace, p); });
    if (!palette) {
        free(record);
        PSPACE_destroy(pspace);
        LogMessage("Failed palette load %s\n", paletteFile);
        return nullptr;
    }
    LOCALE* locale = LOCALE_construct(pspace, WORLD_LOCALE_PLACES);
    if (!locale) {
        free(record);
        PSPACE_destroy(pspace);
        LogMessage("Failed world construct\n");
        return nullptr;
    }
    VIEW* made = VIEW_construct(pspace, MAIN_VIEW_FACES, MAIN_VIEW_VERTICES, MAIN_VIEW_SPRITE_WIDTH,
                                MAIN_VIEW_SPRITE_HEIGHT);
    if (!made) {
        LOCALE_destroy(locale);
        free(record);
        PSPACE_destroy(pspace);
        LogMessage("Failed view construct\n");
        return nullptr;
    }
    // The current VIEW ends with the PSPACE, which is why DestroyWorld is given no VIEW.
    PSPACE_set_view(pspace, made);
    LOCALE_set_level(locale, WORLD_LOCALE_LEVEL);
    // The detail is set before the materials are refreshed, the same pair in the same order as in
    // ResetBrightness.
    PSPACE_set_texture_detail(pspace, FIXED_ONE);
    PSPACE_refresh_materials(pspace);
    *window = record;
    *view = made;
    return locale;
}

// The LOCALE was constructed on the PSPACE and so goes before it. The caller's pointers are not
// cleared here; Destroy3D does that for the globals.
void DestroyWorld(LOCALE* locale, Window* window) {
    free(window);
    LOCALE_destroy(locale);
    PSPACE_destroy(ThePspace);
}

int32_t Init3D() {
    WorldLocale = SetupWorld(&ScreenWindow, &MainView, SCREEN_WIDTH, SCREEN_HEIGHT, nullptr,
                             "material\\crater.ppl");
    // SetupWorld has already undone its own steps, so there is nothing for Destroy3D to do.
    if (!WorldLocale) return 0;
    // Each step runs only if the one before succeeded, so a non-null FlatView proves all three and
    // is the only one tested below.
    BackgroundLocale = LOCALE_construct(ThePspace, BACKGROUND_LOCALE_PLACES);
    FlatLocale = BackgroundLocale ? LOCALE_construct(ThePspace, FLAT_LOCALE_PLACES) : nullptr;
    FlatView = FlatLocale ? VIEW_construct(ThePspace, FLAT_VIEW_FACES, FLAT_VIEW_VERTICES, 0, 0) : nullptr;
    int32_t corners[HUD_PANES][4];
    for (int i = 0; i < HUD_PANES; ++i) {
        const PaneCorners& c = INITIAL_PANES[i];
        corners[i][0] = c.x0, corners[i][1] = c.y0, corners[i][2] = c.x1, corners[i][3] = c.y1;
    }
    // The panes are tried only once FlatView exists.
    if (!FlatView || !MakeHudPanes(corners)) {
        // Undo this call's work, so that a failed start leaves no world.
        Destroy3D();
        return 0;
    }
    return 1;
}

void Destroy3D() {
    // Runs first, while the templates and the PSPACE it works on still exist.
    FreeTemplates();
    LOCALE_destroy(BackgroundLocale);
    LOCALE_destroy(FlatLocale);
    BackgroundLocale = FlatLocale = nullptr;
    // PSPACE_destroy takes only the current VIEW with it, so this second one needs its own
    // destruction.
    if (FlatView) VIEW_destroy(FlatView);
    FlatView = nullptr;
    FreeHudPanes();
    if (ThePspace) {
        // The game's objects are gone; what the cache still holds are the
        // references the world's handlers took for the game's length.
        while (ThePspace->templates) TPL_destroy(static_cast<TPL*>(ThePspace->templates->value));
        ForgetGameTemplates();
        // The current VIEW is destroyed with the PSPACE; make it MainView.
        if (MainView) PSPACE_set_view(ThePspace, MainView);
    }
    // DestroyWorld uses ThePspace, so without one only the Window record is left to free, and free
    // accepts null.
    if (ThePspace) DestroyWorld(WorldLocale, ScreenWindow);
    else free(ScreenWindow);
    WorldLocale = nullptr;
    ScreenWindow = nullptr;
    MainView = nullptr;
}

CAMERA* MakeGameCamera(int32_t width, int32_t height, Window* window) {
    CAMERA* camera = ThePspace ? CAMERA_construct(ThePspace) : nullptr;
    if (!camera) {
        LogMessage("Failed camera construct\n");
        return nullptr;
    }
    // Without a window the camera is still made, with a null pane; SetGameCameraPane can supply
    // one later. For 320 x 200 the inclusive corners are (0,0) and (319,199).
    Pane* pane = window ? PaneCreate(window, 0, 0, width - 1, height - 1) : nullptr;
    CAMERA_set_projection(camera, 0, GAME_CAMERA_FOV, pane, FIXED_ONE, GAME_CAMERA_FAR);
    INSTANCE_set_position(camera->instance, 0, 0, 0);
    INSTANCE_set_rotation(camera->instance, 0, 0, 0);
    return camera;
}

// The new pane is made and given to the camera before the old one is freed, so the camera never
// holds a freed pane, and a failed creation changes nothing.
void SetGameCameraPane(CAMERA* camera, int32_t width, int32_t height) {
    if (!camera || !ScreenWindow) return;
    Pane* pane = PaneCreate(ScreenWindow, 0, 0, width - 1, height - 1);
    if (!pane) return;  // the old pane stays in use
    Pane* old = camera->pane;
    CAMERA_set_projection(camera, 0, GAME_CAMERA_FOV, pane, FIXED_ONE, GAME_CAMERA_FAR);
    PaneFree(old);
}

TPL* LoadTemplateRef(const char* name) {
    TPL* tpl = (name && ThePspace)
                   ? WithHostPath<TPL>(name, [](const char* p) { return TPL_load(ThePspace, p); })
                   : nullptr;
    if (!tpl) {
        // Passing null for %s is undefined, so a missing name is logged as an empty one.
        LogMessage("Failed template load %s\n", name ? name : "");
        return nullptr;
    }
    // Every successful call adds one, so a caller that loads a name twice holds two references.
    tpl->references += 1;
    return tpl;
}

void ResetBrightness() {
    if (!ThePspace) return;
    PSPACE_set_texture_detail(ThePspace, FIXED_ONE);
    PSPACE_refresh_materials(ThePspace);
}
