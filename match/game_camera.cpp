// The game camera object: its handler, the four poses and the draw of the
// whole picture.
#include "match/game_camera.h"

#include <cstdlib>

#include "engine/camera.h"
#include "engine/flat_fill.h"
#include "engine/instance.h"
#include "engine/locale.h"
#include "engine/mask_blit.h"
#include "engine/matrix.h"
#include "engine/object.h"
#include "engine/pspace.h"
#include "engine/render_entry.h"
#include "engine/view.h"
#include "engine/window.h"
#include "match/field.h"
#include "match/game_object.h"
#include "match/hud.h"
#include "match/ship_state.h"
#include "match/skate_links.h"
#include "match/world.h"

// Keeps the camera's pose and paints the picture through one message handler. Create allocates a
// CameraState and attaches a camera to the object; from then on each tick turns the followed
// object's position and heading into the object's transform, and each draw renders from the
// attached camera. The mode picks the pose and the two zoom modes end by switching to another mode
// themselves, so outside code only has to start a zoom. Tick and draw do nothing until create has
// succeeded.
uint32_t FreezePhase = 0;

namespace {
const int32_t ONE = 65536;
const int32_t DEG_90 = 90 * ONE;
const int32_t DEG_180 = 180 * ONE;
const int32_t DEG_360 = 360 * ONE;
const int32_t CHASE_PITCH = -18 * ONE;
const int32_t CHASE_UP = 3 * ONE;
const int32_t CHASE_BACK = 160 * ONE;
const int32_t CAMERA_START_BACK = -100 * ONE;

// Zoom step values, each value x 65536 + 0.5 truncated.
int32_t StepValue(uint16_t step, double perStep) { return static_cast<int32_t>(step * perStep * 65536 + 0.5); }

// The chase pose with the given pitch and offset behind the skate.
void BehindPose(MATRIX* m, const VECTOR& p, int32_t yaw, int32_t pitch, int32_t up, int32_t back) {
    // The order matters: the position is set before the turns, yaw comes before pitch, and the
    // offset is applied last so that it follows the axes already turned.
    MATRIX_identity(m);
    MATRIX_rotate(m, 1, 1, -DEG_90);
    MATRIX_set_translation_v(m, &p);
    MATRIX_rotate(m, 1, 2, yaw);
    MATRIX_rotate(m, 1, 1, pitch);
    MoveLocal(m, 0, up, back);
}

// Step 30 must give the chase pose, or the view would jump when a zoom out ends: 30 x 0.6 is 18
// degrees down, 30 x 0.1 is 3 up, and 30 x 5.3333333 rounds to exactly 160 back in 16.16.
void ZoomPose(MATRIX* m, const VECTOR& p, int32_t yaw, uint16_t step) {
    BehindPose(m, p, yaw, WrapNeg(StepValue(step, 0.6)), StepValue(step, 0.1), StepValue(step, 5.3333333));
}

// Owns the args from the message and frees them on both paths. On failure the object's state is
// left unset. Null args are accepted and give a camera without a target, which Tick leaves where
// it is.
int Create(GameObject* object, ObjectMessage* message) {
    CameraArgs* args = static_cast<CameraArgs*>(MessagePointer(message));
    // Zeroed memory also starts yaw and lightTimer at 0.
    CameraState* state = static_cast<CameraState*>(calloc(1, sizeof(CameraState)));
    CAMERA* camera = state ? AttachObjectCamera(object, SCREEN_WIDTH, SCREEN_HEIGHT, ScreenWindow) : nullptr;
    if (!camera || !camera->pane) {
        free(state);
        free(args);
        return 1;
    }
    if (FlatView) VIEW_set_camera(FlatView, camera);
    CAMERA_set_reciprocal(camera, 0);
    if (WorldLocale) LOCALE_add_instance(WorldLocale, camera->instance);
    MATRIX_translate(&object->transform, 0, 0, CAMERA_START_BACK);
    ClearMessageLines();
    state->target = args ? args->target : nullptr;
    state->tracked = args ? args->tracked : nullptr;
    state->mode = CAMERA_COCKPIT;
    state->step = CAMERA_START_STEP;
    object->state = state;
    object->kind = KIND_GAME_CAMERA;
    if (WorldObjectList) ListAddHead(WorldObjectList, object);
    free(args);
    return 0;
}

int Destroy(GameObject* object) {
    CAMERA* camera = object->camera;
    if (camera) {
        // The pane is the camera's own; FlatView must not keep a camera that
        // is about to go.
        if (FlatView && FlatView->camera == camera) FlatView->camera = nullptr;
        if (WorldLocale) LOCALE_remove_instance(WorldLocale, camera->instance);
        PaneFree(camera->pane);
        camera->pane = nullptr;
    }
    free(object->state);
    object->state = nullptr;
    return 0;
}

void Tick(GameObject* object) {
    CameraState* state = static_cast<CameraState*>(object->state);
    GameObject* target = state->target;
    if (!target) return;
    const ShipState* ship = static_cast<const ShipState*>(target->state);
    if (ship && ship->freeze) {
        // Counts frozen ticks only, and every 64th one restarts the light. This function does not
        // clear the count when a freeze ends, so the next freeze continues from it.
        uint32_t before = FreezePhase++;
        if ((before & 63) == 63) state->lightTimer = CAMERA_LIGHT_TICKS;
    }
    // Runs on after the freeze has ended, so an animation already started plays out. A restart at
    // 32 is already 31 when it is next drawn.
    if (state->lightTimer) state->lightTimer -= 1;
    VECTOR p{target->transform.w[3], target->transform.w[7], target->transform.w[11]};
    if (ship) {
        int32_t t = WrapSub(-270 * ONE, VectorHeading(ship->nose.y, ship->nose.x));
        // Example: with yaw at -620 and t at -280 degrees, d is 340, so yaw becomes -260 and the
        // step below moves it by -20 / 8 to -262.5.
        int32_t d = WrapSub(t, state->yaw);
        // Never the long way round.
        if (d > DEG_180) state->yaw = WrapAdd(state->yaw, DEG_360);
        else if (d < -DEG_180) state->yaw = WrapSub(state->yaw, DEG_360);
        // Closes an eighth of the remaining gap per tick. This runs in every mode, so a zoom out
        // from the cockpit begins with a current heading.
        state->yaw = WrapAdd(state->yaw, FixedDiv(WrapSub(t, state->yaw), 8 * ONE));
    }
    switch (state->mode) {
        case CAMERA_CHASE:
            BehindPose(&object->transform, p, state->yaw, CHASE_PITCH, CHASE_UP, CHASE_BACK);
            break;
        case CAMERA_COCKPIT:
            for (int i = 0; i < 12; ++i) object->transform.w[i] = target->transform.w[i];
            break;
        case CAMERA_ZOOM_IN:
            ZoomPose(&object->transform, p, state->yaw, state->step);
            // The step is tested after the pose is set, so step 1 is still shown. A full zoom in
            // from 30 takes 30 ticks, then resets the step for the next zoom out.
            if (state->step <= 1) {
                state->mode = CAMERA_COCKPIT;
                state->step = CAMERA_START_STEP;
            } else {
                state->step -= 1;
            }
            break;
        case CAMERA_ZOOM_OUT:
            ZoomPose(&object->transform, p, state->yaw, state->step);
            // From step 3 the poses 3 to 29 are shown, 27 ticks, and the chase mode supplies the
            // pose for 30.
            if (state->step < CAMERA_ZOOM_STEPS) state->step += 1;
            if (state->step >= CAMERA_ZOOM_STEPS) state->mode = CAMERA_CHASE;
            break;
        default:
            break;
    }
}

void BlitOverScreen(const ScreenMask& mask) {
    if (!ScreenWindow || !ScreenWindow->pixels || !mask.bytes) return;
    // The last argument is the number of pixels in a screen row beyond the mask's width.
    MaskBlitPitch(ScreenWindow->pixels, mask.bytes, mask.length, ScreenWindow->widthMinus1 + 1 - MASK_WIDTH);
}

void Draw(GameObject* object) {
    CameraState* state = static_cast<CameraState*>(object->state);
    CAMERA* camera = object->camera;
    if (!camera || !camera->pane) return;
    // Later drawing covers earlier, so the scene runs from far to near, then come the cockpit
    // frame and the panels on top of it.
    SyncObjectInstances(WorldObjectList);
    DrawStars(camera);
    if (BackgroundLocale) CAMERA_render(camera, BackgroundLocale);
    DrawFlatModels(camera, 1);
    if (WorldLocale) CAMERA_render(camera, WorldLocale);
    DrawTrackMarker(ScreenWindow, state->tracked, MainView);
    bool cockpit = HudOn && !OutsideView;
    if (cockpit) BlitOverScreen(ViewMode == 1 ? CockpitMask2 : CockpitMask);
    GameObject* target = state->target;
    const ShipState* ship = target ? static_cast<const ShipState*>(target->state) : nullptr;
    DrawClock(ClockPane);
    DrawScoreboard(ScoreboardPane);
    DrawMessageLines(MessagePane);
    if (ship) DrawCountLamps(ScreenWindow, ship->energy);
    if (target) DrawRadar(target, RadarPane);
    if (target) DrawBallArrow(target, state->tracked, ArrowPane);
    if (ship) DrawBarGauge(GaugePane, 128 - static_cast<int32_t>(ship->input.y));
    if (cockpit && ViewMode == 0 && state->lightTimer) {
        // Four ticks per mask, counting down: 31 / 4 gives mask 7 and 3 / 4 gives mask 0. The
        // clamp keeps the index inside LightMasks.
        uint16_t index = state->lightTimer / 4;
        BlitOverScreen(LightMasks[index > LIGHT_MASKS - 1 ? LIGHT_MASKS - 1 : index]);
    }
}
}  // namespace

void DrawFlatModels(CAMERA* camera, int modelC) {
    if (!FlatView || !FlatLocale || !ThePspace) return;
    // Saved rather than halved back afterwards, since a doubling that wrapped could not be undone
    // by halving.
    int32_t saved[4] = {camera->centreX, camera->centreY, camera->scaleX, camera->scaleY};
    camera->centreX = WrapAdd(camera->centreX, camera->centreX);
    camera->centreY = WrapAdd(camera->centreY, camera->centreY);
    camera->scaleX = WrapAdd(camera->scaleX, camera->scaleX);
    camera->scaleY = WrapAdd(camera->scaleY, camera->scaleY);
    VIEW* current = ThePspace->view;
    PSPACE_set_view(ThePspace, FlatView);
    LOCALE_transform(FlatLocale, camera);
    VIEW_reset(FlatView);
    if (CurrentField && CurrentField->modelB) OBJECT_add_to_view(CurrentField->modelB, FlatView);
    if (modelC && CurrentField && CurrentField->modelC) OBJECT_add_to_view(CurrentField->modelC, FlatView);
    // The fill draws only faces the span pass found visible, so the faces
    // go through it, on a pane of the doubled size (the PSPACE's 400 lines
    // are twice the screen's height).
    Pane* pane = camera->pane;
    // The pane's upper edges are inclusive, so 319 becomes 639. This pane lives on the stack, so
    // the camera must get its own back before returning.
    Pane doubled = {pane->window, 0, 0, 2 * pane->x1 + 1, 2 * pane->y1 + 1};
    camera->pane = &doubled;
    VIEW_render(FlatView);
    camera->pane = pane;
    PSPACE_set_view(ThePspace, current);
    camera->centreX = saved[0], camera->centreY = saved[1], camera->scaleX = saved[2], camera->scaleY = saved[3];
    // Runs after the camera's own scale and pane are back.
    FillViewFaces(FlatView);
}

CameraArgs* MakeCameraArgs(GameObject* target, GameObject* tracked) {
    CameraArgs* args = static_cast<CameraArgs*>(malloc(sizeof(CameraArgs)));
    if (args) *args = CameraArgs{target, tracked};
    return args;
}

int CameraHandler(GameObject* object, ObjectMessage* message) {
    switch (message->type) {
        case MSG_CREATE: return Create(object, message);
        case MSG_DESTROY: return Destroy(object);
        case MSG_TICK:
            if (object->state) Tick(object);
            return 0;
        case MSG_DRAW:
            if (object->state) Draw(object);
            return 0;
        default: return 0;
    }
}

// Leaves the step alone, so reversing a zoom midway continues from the step it had reached.
void SetGameCameraMode(uint16_t mode) {
    if (!GameCameraObject || !GameCameraObject->state) return;
    static_cast<CameraState*>(GameCameraObject->state)->mode = mode;
}

uint16_t GameCameraMode() {
    if (!GameCameraObject || !GameCameraObject->state) return CAMERA_COCKPIT;
    return static_cast<const CameraState*>(GameCameraObject->state)->mode;
}
