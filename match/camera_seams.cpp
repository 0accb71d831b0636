// Stand-in for the game camera until it exists: a cockpit camera object.
#include "match/camera_seams.h"

#include <cstdlib>

#include "engine/camera.h"
#include "engine/locale.h"
#include "engine/window.h"
#include "match/game_object.h"
#include "match/skate_links.h"
#include "match/world_refs.h"

namespace {

// Keeps a camera object on the pose of the object it follows and renders the background and world
// locales through it. CameraHandler takes the messages: create attaches the camera, links the
// object into the world list and keeps the CameraArgs record as the object's state, and destroy
// releases that state. Tick and draw both copy the target's transform through the same record.
const int32_t SCREEN_WIDTH = 320;
const int32_t SCREEN_HEIGHT = 200;

// The cockpit pose: the target skate's own transform.
void FollowTarget(GameObject* object) {
    auto* state = static_cast<CameraArgs*>(object->state);
    if (state && state->target) object->transform = state->target->transform;
}

int Create(GameObject* object, CameraArgs* args) {
    if (!args) return 1;
    if (!AttachObjectCamera(object, SCREEN_WIDTH, SCREEN_HEIGHT, ScreenWindow)) {
        // The record belongs to this handler from the create message on. It is not yet in
        // object->state, so a failed create has to free it here.
        free(args);
        return 1;
    }
    if (!WorldObjectList || ListAddHead(WorldObjectList, object) != 0) {
        CAMERA_destroy(object->camera);
        // Clearing the pointer makes a later destroy or draw skip the camera instead of reading
        // freed memory.
        object->camera = nullptr;
        free(args);
        return 1;
    }
    object->state = args;  // the record serves as the camera's state
    object->kind = KIND_GAME_CAMERA;
    SetGameCameraMode(CAMERA_COCKPIT);
    FollowTarget(object);
    return 0;
}

void Draw(GameObject* object) {
    // Follows once more, since the target may have moved after the camera's tick.
    FollowTarget(object);
    if (WorldObjectList) SyncObjectInstances(WorldObjectList);
    if (!object->camera) return;
    if (BackgroundLocale) CAMERA_render(object->camera, BackgroundLocale);
    if (WorldLocale) CAMERA_render(object->camera, WorldLocale);
}

}  // namespace

CameraArgs* MakeCameraArgs(GameObject* target, GameObject* tracked) {
    auto* args = static_cast<CameraArgs*>(malloc(sizeof(CameraArgs)));
    if (args) *args = {target, tracked};
    return args;
}

int CameraHandler(GameObject* object, ObjectMessage* message) {
    switch (message->type) {
    case MSG_CREATE:
        return Create(object, static_cast<CameraArgs*>(MessagePointer(message)));
    case MSG_DESTROY:
        // The camera goes with the object; its pane is the handler's.
        if (object->camera) {
            PaneFree(object->camera->pane);
            object->camera->pane = nullptr;
        }
        free(object->state);
        // FollowTarget tests for a null state, so a late tick or draw does nothing.
        object->state = nullptr;
        return 0;
    case MSG_TICK:
        FollowTarget(object);
        return 0;
    case MSG_DRAW:
        Draw(object);
        return 0;
    default:
        return 0;
    }
}

void GameEntry(uint16_t) {}
