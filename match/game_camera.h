// The game camera: a game object (kind 8) that places itself relative to the
// local skate every tick (chase view, cockpit, and the two zooms between
// them) and on the draw message renders the whole picture: stars,
// background, the flat-filled field models, the 3D scene, the ball marker,
// the cockpit frame and the heads-up panels. Before the first pass of every
// period it flies in from a team entry point along a Bezier curve.
#ifndef MATCH_GAME_CAMERA_H
#define MATCH_GAME_CAMERA_H

#include <cstdint>

#include "engine/fixed.h"

struct GameObject;
struct ObjectMessage;

enum CameraMode : uint16_t {
    CAMERA_CHASE = 1,
    CAMERA_COCKPIT = 2,
    CAMERA_ZOOM_IN = 3,
    CAMERA_ZOOM_OUT = 4,
};

const uint16_t CAMERA_ZOOM_STEPS = 30;  // the zoom pose at 30 is the chase pose
const uint16_t CAMERA_START_STEP = 3;
const uint16_t CAMERA_LIGHT_TICKS = 32;

struct CameraArgs {
    GameObject* target;   // the skate the camera follows
    GameObject* tracked;  // the object marked on screen (the ball)
};

struct CameraState {
    GameObject* target;
    GameObject* tracked;
    int32_t yaw;          // smoothed heading of the chase view, 16.16 degrees
    uint16_t mode;        // CameraMode
    uint16_t step;        // zoom step 0..30
    uint16_t lightTimer;  // ticks left of the warning light's animation
};

// Ticks during which the target skate has been frozen.
extern uint32_t FreezePhase;

// Null when out of memory; the handler frees it on create.
CameraArgs* MakeCameraArgs(GameObject* target, GameObject* tracked);
// Create (1), destroy (2), tick (16), draw (32); everything else ignored.
// Create gives non-zero when the camera cannot be made.
int CameraHandler(GameObject* object, ObjectMessage* message);
// The game camera's mode (the in-game keyboard's F3 zooms); nothing without
// a camera object.
void SetGameCameraMode(uint16_t mode);
// The camera object's mode; CAMERA_COCKPIT without a camera object (nothing
// is on its way back to the cockpit).
uint16_t GameCameraMode();

// The field's ground models drawn with the flat fill: model B, and model C
// when modelC is non-zero; projected at twice the resolution into FlatView,
// then filled at half of it. The game camera draws both; the replay draws C
// only where the field asks for it.
struct CAMERA;
void DrawFlatModels(CAMERA* camera, int modelC);

// The fly-in for local position 1-6; other positions only set the layout.
void GameEntry(int32_t position);
// n + 1 points of the Bernstein curve of degree k - 1 through the control
// points, every product a FixedMul; the caller frees it. n < 0 gives an
// empty (one zeroed entry) array.
VECTOR* BezierPath(int32_t n, int32_t k, const VECTOR* points);
// Draws n - 1 frames along path[1..n-1], each held at least
// FLY_FRAME_MS of match clock.
const uint32_t FLY_FRAME_MS = 40;
void FlyByCamera(GameObject* camera, const int32_t angles[3], int32_t n, const VECTOR* path);

#endif
