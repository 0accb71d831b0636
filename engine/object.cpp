/*
 * Builds, lights and tears down the renderable instances of a shared TPL template. Construction
 * makes the record, then its INSTANCE, then the working arrays sized by the template's counts, and
 * takes a template reference only once all of that has succeeded; destruction gives back the same
 * things. The arrays are indexed by the template's own corner, normal, face and part numbers, so
 * those counts must not change while an object lives. The remaining functions fill dot products,
 * choose the sprite frame and hand the object to a view.
 */
#include "engine/object.h"

#include "engine/byte_read.h"
#include "engine/instance.h"
#include "engine/list.h"
#include "engine/log.h"
#include "engine/material.h"
#include "engine/pspace.h"
#include "engine/render_entry.h"
#include "engine/tpl.h"

namespace {
// A zeroed per-element array; an empty template needs none, which is not a
// failure.
bool Calloc(int32_t count, int32_t** out) {
    *out = nullptr;
    if (count <= 0) return true;
    *out = static_cast<int32_t*>(CountedCalloc(static_cast<uint32_t>(count), 4));
    return *out != nullptr;
}

// The record starts zeroed, so after a partial MakeArrays the arrays never reached are still null
// here. Only the object is read, not its template.
void FreeArrays(OBJECT* object) {
    BitSetFree(object->faceSet);
    CountedFree(object->partOrder);
    CountedFree(object->secondNormals);
    CountedFree(object->normalDots);
    CountedFree(object->faceFlags);
    CountedFree(object->cornerShadeB);
    CountedFree(object->cornerShadeA);
}

// Stops at the first failure and leaves what it has made in the object; the caller must then run
// FreeArrays. partCount must already be set.
bool MakeArrays(OBJECT* object, const TPL* tpl) {
    bool ok = Calloc(tpl->cornerCount, &object->cornerShadeA) &&
              Calloc(tpl->cornerCount, &object->cornerShadeB) &&
              Calloc(tpl->normalCount, &object->normalDots) &&
              Calloc(tpl->normalCount, &object->secondNormals);
    if (!ok) return false;
    if (tpl->faceCount > 0) {
        object->faceFlags = static_cast<uint8_t*>(CountedCalloc(static_cast<uint32_t>(tpl->faceCount), 1));
        if (!object->faceFlags) return false;
    }
    // Objects with fewer than two parts keep partOrder and faceSet null; OBJECT_add_to_view sends
    // them down the path for whole objects.
    if (object->partCount >= 2) {
        if (!Calloc(object->partCount, &object->partOrder)) return false;
        for (int32_t i = 0; i < object->partCount; ++i) object->partOrder[i] = i;
        if (tpl->faceCount > 0) {
            // One bit per face lets AddObjectFaces skip a face that an earlier list has already
            // added.
            object->faceSet = BitSetCreate(static_cast<uint32_t>(tpl->faceCount));
            if (!object->faceSet) return false;
        }
    }
    return true;
}

// Frames held by the sprite table of a camera-facing template's first
// material: its sprite count over the 226 views of a frame.
int32_t FrameCount(const TPL* tpl) {
    if (tpl->materialCount <= 0) return 0;
    const MATERIAL* first = tpl->materials[0].material;
    // The sprite count is read from bytes 4 to 7, so a shorter image counts as no frames.
    if (!first || !first->fileImage || first->fileBytes < 8) return 0;
    return static_cast<int32_t>(ReadLe32(first->fileImage + 4) / TPL_VIEWS_PER_FRAME);
}
}  // namespace

OBJECT* OBJECT_construct(TPL* tpl) {
    if (!tpl) return nullptr;
    OBJECT* object = static_cast<OBJECT*>(CountedCalloc(1, sizeof(OBJECT)));
    if (!object) {
        PSPACE_error(tpl->owner, "OBJECT_construct(): Insufficient memory to construct '%s'.", tpl->name);
        return nullptr;
    }
    // The instance gets the object's address as its thing, so the record has to exist first.
    object->instance = INSTANCE_construct(tpl->owner, INSTANCE_KIND_OBJECT, object);
    if (!object->instance) {
        CountedFree(object);
        return nullptr;
    }
    object->tpl = tpl;
    object->partCount = tpl->partCount;
    // No template reference is counted yet, so this path undoes the instance, arrays and record
    // but does not call TPL_release.
    if (!MakeArrays(object, tpl)) {
        INSTANCE_destroy_owned(&object->instance);
        FreeArrays(object);
        CountedFree(object);
        PSPACE_error(tpl->owner, "OBJECT_construct(): Insufficient memory to construct '%s'.", tpl->name);
        return nullptr;
    }
    object->eye = VECTOR{-1, -1, -1};
    object->secondEye = VECTOR{-1, -1, -1};
    object->spriteWidth = 1;
    object->spriteHeight = 1;
    // Both callbacks are set for every template, but AddObjectFaces calls faceCallback only for
    // camera-facing ones.
    object->faceCallback = SpriteFaceCallback;
    object->faceDrawCallback = SpriteTextureFaceCallback;
    tpl->references += 1;
    return object;
}

void OBJECT_destroy(OBJECT* object) {
    if (!object) return;
    INSTANCE_destroy_owned(&object->instance);
    TPL_release(object->tpl);
    FreeArrays(object);
    CountedFree(object);
}

void OBJECT_light(OBJECT* object, int32_t* out, const VECTOR* eye) {
    const TPL* tpl = object->tpl;
    for (int32_t i = 0; i < tpl->normalCount; ++i) {
        int32_t dot = FixedMul(tpl->normalZ[i], eye->z);
        dot = WrapAdd(dot, FixedMul(tpl->normalX[i], eye->x));
        out[i] = WrapAdd(dot, FixedMul(tpl->normalY[i], eye->y));
    }
}

int32_t OBJECT_add_to_view(OBJECT* object, VIEW* view) {
    if (object->tpl->partCount < 2) return VIEW_add_object(view, object);
    return VIEW_add_object_parts(view, object);
}

void OBJECT_set_frame(OBJECT* object, int32_t frame) {
    if (frame < 0) frame = 0;
    if (object->tpl->cameraFacing != 1) {
        object->frame = frame;
        object->firstSprite = frame;
        return;
    }
    int32_t frames = FrameCount(object->tpl);
    // With 678 sprites there are 678 / 226 = 3 frames, so a request for frame 5 becomes 2 and
    // firstSprite 452. With no frames both become 0.
    if (frame >= frames) frame = frames > 0 ? frames - 1 : 0;
    object->frame = frame;
    object->firstSprite = frame * TPL_VIEWS_PER_FRAME;
}

// Bits set in the argument are cleared and the others kept: 0x01 gives the mask 0xFE. Only the low
// byte counts.
void OBJECT_clear_face_flags(OBJECT* object, uint32_t bits) {
    uint8_t keep = static_cast<uint8_t>(~bits);
    for (int32_t i = 0; i < object->tpl->faceCount; ++i) object->faceFlags[i] &= keep;
}

OBJECT* ShapeConstruct(TPL* tpl) {
    OBJECT* object = OBJECT_construct(tpl);
    if (!object) {
        LogMessage("Failed shape construct");
        return nullptr;
    }
    INSTANCE_set_rotation(object->instance, 0, 0, 0);
    INSTANCE_set_position(object->instance, 0, 0, 0);
    return object;
}
