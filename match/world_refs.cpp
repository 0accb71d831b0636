#include "match/world_refs.h"

#include <cstdlib>
#include <cstring>

#include "engine/camera.h"
#include "engine/instance.h"
#include "engine/log.h"
#include "engine/pspace.h"
#include "engine/tpl.h"
#include "engine/window.h"
#include "match/game_path.h"

LOCALE* WorldLocale = nullptr;
LOCALE* BackgroundLocale = nullptr;
LOCALE* FlatLocale = nullptr;

namespace {
const int32_t GAME_CAMERA_FOV = 0x5A0000;                              // 90 degrees
const int32_t GAME_CAMERA_FAR = static_cast<int32_t>(0x8AD00000u);     // -30000.0

// Template names are Windows paths; a host build's file calls want slashes.
TPL* LoadByGameName(const char* name) {
    char* local = HostGamePath(name);
    TPL* tpl = local ? TPL_load(ThePspace, local) : nullptr;
    free(local);
    return tpl;
}
}  // namespace

TPL* LoadTemplateRef(const char* name) {
    TPL* tpl = (name && ThePspace) ? LoadByGameName(name) : nullptr;
    if (!tpl) {
        LogMessage("Failed template load %s\n", name ? name : "");
        return nullptr;
    }
    tpl->references += 1;
    return tpl;
}

CAMERA* MakeGameCamera(int32_t width, int32_t height, Window* window) {
    CAMERA* camera = ThePspace ? CAMERA_construct(ThePspace) : nullptr;
    if (!camera) {
        LogMessage("Failed camera construct\n");
        return nullptr;
    }
    Pane* pane = window ? PaneCreate(window, 0, 0, width - 1, height - 1) : nullptr;
    CAMERA_set_projection(camera, 0, GAME_CAMERA_FOV, pane, FIXED_ONE, GAME_CAMERA_FAR);
    INSTANCE_set_position(camera->instance, 0, 0, 0);
    INSTANCE_set_rotation(camera->instance, 0, 0, 0);
    return camera;
}
