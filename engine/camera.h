// CAMERA: a point of view with a projection onto a Pane. Camera space looks
// along -z (depths in front are negative), x to the right, y up; the
// projection divides by the depth scaled by k, the larger of the two slopes.
// The camera is placed by its own INSTANCE like any shape.
#ifndef ENGINE_CAMERA_H
#define ENGINE_CAMERA_H

#include <cstddef>
#include <cstdint>

#include "engine/matrix.h"

struct PSPACE;
struct INSTANCE;
struct LOCALE;
struct Pane;

const int32_t CAMERA_NEAR = -0x10000;                            // z of the near plane
const int32_t CAMERA_DEFAULT_YONDER = static_cast<int32_t>(0x83000000u);  // -32000.0
const int32_t CAMERA_LAST_WORD = 0x1BD71;
const int32_t CAMERA_MIN_FOV = 0x10000;    // fields of view strictly between
const int32_t CAMERA_MAX_FOV = 0xAF0000;   // 1 and 175 degrees

// All values 16.16 unless stated.
struct CAMERA {
    INSTANCE* instance;          // kind 2
    MATRIX matrix;               // world to camera space
    int32_t horizontalFov;       // degrees; the one given last is kept
    int32_t verticalFov;
    int32_t lightRange;          // lit faces nearer than this are brightened
    Pane* pane;
    int32_t centreX, centreY;    // half the pane's width and height
    int32_t scaleX, scaleY;      // screen units per projected unit; scaleY < 0 flips
    int32_t boundX, boundY;      // projected x, y at the pane's edges
    int32_t slopeH, slopeV;      // tangents of the half fields of view
    int32_t nearZ;               // always -1.0
    int32_t threshold;           // z above which the reciprocal is clamped
    int32_t farZ;
    int32_t k;                   // the larger slope
    int32_t perspectiveDistance; // 2.30
    int32_t perspectiveRange;
    int32_t flatDistance;
    int32_t lastWord;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(CAMERA, matrix) == 4, "CAMERA matrix");
static_assert(offsetof(CAMERA, pane) == 68, "CAMERA pane after the three angles");
static_assert(offsetof(CAMERA, k) == 116, "CAMERA k");
static_assert(sizeof(CAMERA) == 136, "CAMERA is 34 words");
#endif

CAMERA* CAMERA_construct(PSPACE* pspace);
void CAMERA_destroy(CAMERA* camera);
// The camera matrix from the inverse of the instance's placement.
void CAMERA_update(CAMERA* camera);
// Nothing unless 1.0 < fov < 175.0 (16.16 degrees); yonder 0 is -32000.0.
void CAMERA_set_projection(CAMERA* camera, int32_t vertical, int32_t fov, Pane* pane,
                           int32_t aspect, int32_t yonder);
// 2.30 reciprocal of the distance, 0 for 0.
void CAMERA_set_reciprocal(CAMERA* camera, int32_t distance);
void CAMERA_set_flip(CAMERA* camera, int32_t on);
// Draws the locale into its PSPACE's current VIEW; 1 when every step worked.
int32_t CAMERA_render(CAMERA* camera, LOCALE* locale);

#endif
