/*
 * Sets up a point of view and draws a locale through it. CAMERA_set_projection turns a pane, an
 * aspect and one field of view into scales, edge bounds, slopes and depth limits. CAMERA_render
 * refreshes the matrix from the instance and then runs the locale and view stages. The vertical
 * flip lives just in the sign of scaleY, so code that rewrites that field has to carry the sign
 * over.
 */
#include "engine/camera.h"

#include "engine/fixed.h"
#include "engine/instance.h"
#include "engine/locale.h"
#include "engine/pspace.h"
#include "engine/render_entry.h"
#include "engine/window.h"

namespace {
// Half of a pane extent in 16.16: (((hi - lo) << 16) + 0x8000) >> 1, shifted
// as a signed word.
int32_t HalfExtent(int32_t lo, int32_t hi) {
    // For a pane from 0 to 319 this gives (319 + 0.5) / 2 = 159.75. A span of 32768 or more would
    // come out negative.
    uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo);
    return static_cast<int32_t>((span << 16) + 0x8000u) >> 1;
}

int32_t Magnitude(int32_t v) { return v < 0 ? WrapNeg(v) : v; }

// The value carrying the vertical flip held in the current scale y.
int32_t WithFlip(const CAMERA* camera, int32_t value) {
    return camera->scaleY < 0 ? WrapNeg(Magnitude(value)) : Magnitude(value);
}
}  // namespace

CAMERA* CAMERA_construct(PSPACE* pspace) {
    CAMERA* camera = static_cast<CAMERA*>(CountedCalloc(1, sizeof(CAMERA)));
    if (!camera) {
        PSPACE_error(pspace, "CAMERA_construct(): Insufficient memory.");
        return nullptr;
    }
    camera->instance = INSTANCE_construct(pspace, INSTANCE_KIND_CAMERA, camera);
    if (!camera->instance) {
        CountedFree(camera);
        PSPACE_error(pspace, "CAMERA_construct(): Error constructing INSTANCE.");
        return nullptr;
    }
    MATRIX_identity(&camera->matrix);
    camera->lastWord = CAMERA_LAST_WORD;
    return camera;
}

// The instance goes first, because the pointer to it lies in the block freed next.
void CAMERA_destroy(CAMERA* camera) {
    if (!camera) return;
    INSTANCE_destroy_owned(&camera->instance);
    CountedFree(camera);
}

void CAMERA_update(CAMERA* camera) { INSTANCE_camera_matrix(camera->instance, &camera->matrix); }

void CAMERA_set_projection(CAMERA* camera, int32_t vertical, int32_t fov, Pane* pane,
                           int32_t aspect, int32_t yonder) {
    if (!(fov > CAMERA_MIN_FOV && fov < CAMERA_MAX_FOV) || !pane) return;
    if (yonder == 0) yonder = CAMERA_DEFAULT_YONDER;
    camera->pane = pane;
    camera->centreX = HalfExtent(pane->x0, pane->x1);
    camera->centreY = HalfExtent(pane->y0, pane->y1);

    // q is the half height in horizontal units. With half sizes 160 by 100 and aspect 1.0, q is
    // 100, so the wider x axis sets both scales to 160, boundX is 1.0 and boundY is 0.625.
    int32_t q = FixedDiv(camera->centreY, aspect);
    if (camera->centreX <= q) {
        camera->scaleX = q;
        camera->scaleY = WithFlip(camera, camera->centreY);
        camera->boundY = FIXED_ONE;
        camera->boundX = FixedDiv(camera->centreX, camera->scaleX);
    } else {
        camera->scaleX = camera->centreX;
        camera->scaleY = WithFlip(camera, FixedMul(camera->centreX, aspect));
        camera->boundX = FIXED_ONE;
        camera->boundY = FixedDiv(camera->centreY, Magnitude(camera->scaleY));
    }

    // The other slope follows from the pane's shape: in that example a vertical 90 degrees gives
    // slopeV 1.0, slopeH 1.6 and k 1.6.
    if (vertical) {
        camera->verticalFov = fov;
        camera->slopeV = FixedTan(fov / 2);
        camera->slopeH = FixedMul(camera->slopeV, FixedDiv(camera->centreX, q));
    } else {
        camera->horizontalFov = fov;
        camera->slopeH = FixedTan(fov / 2);
        camera->slopeV = FixedMul(camera->slopeH, FixedDiv(q, camera->centreX));
    }
    camera->k = camera->slopeH > camera->slopeV ? camera->slopeH : camera->slopeV;

    // Past 90 degrees the far plane is pulled in by k so that depths scaled
    // by k stay in range; below 90 the clamp threshold moves out instead.
    camera->nearZ = CAMERA_NEAR;
    camera->threshold = CAMERA_NEAR;
    // A horizontal 60 degrees on that pane has k about 0.577, so the threshold moves to about
    // -1.73. At exactly 90 neither adjustment applies.
    if (fov < ANGLE_90) camera->threshold = FixedDiv(CAMERA_NEAR, camera->k);
    if (fov > ANGLE_90) yonder = FixedDiv(yonder, camera->k);
    camera->farZ = yonder;
}

void CAMERA_set_reciprocal(CAMERA* camera, int32_t distance) {
    camera->perspectiveDistance = distance == 0 ? 0 : FixedReciprocal30(distance);
}

// Works from the magnitude, so repeated calls do not toggle. It needs a nonzero scaleY from
// CAMERA_set_projection, as zero cannot hold the sign.
void CAMERA_set_flip(CAMERA* camera, int32_t on) {
    int32_t size = Magnitude(camera->scaleY);
    camera->scaleY = on ? WrapNeg(size) : size;
}

int32_t CAMERA_render(CAMERA* camera, LOCALE* locale) {
    if (!camera || !locale || !locale->owner || !locale->owner->view) return 0;
    VIEW* view = locale->owner->view;
    // The matrix must be current before LOCALE_transform uses the camera.
    CAMERA_update(camera);
    LOCALE_transform(locale, camera);
    VIEW_reset(view);
    VIEW_set_camera(view, camera);
    if (!LOCALE_render(locale, view)) return 0;
    if (!VIEW_render(view)) return 0;
    return VIEW_draw(view) ? 1 : 0;
}
