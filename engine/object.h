// OBJECT: one renderable instance of a TPL template (a "shape" of the game),
// placed by its own INSTANCE, with the working arrays the face pipeline
// fills each frame, per-face flag bytes, the animation frame of sprite
// templates and the two sprite face callbacks.
#ifndef ENGINE_OBJECT_H
#define ENGINE_OBJECT_H

#include <cstddef>
#include <cstdint>

#include "engine/fixed.h"

struct INSTANCE;
struct TPL;
struct VIEW;
struct ViewFace;
struct BitSet;

// Face flag bits of an OBJECT; the library sets and clears only the first.
enum : uint8_t {
    OBJECT_FACE_BACK = 0x01,       // seen from behind this frame
    OBJECT_FACE_OUTLINE = 0x04,    // outlined in colour 15 as well
    OBJECT_FACE_NEAR_SHADE = 0x08, // shade interpolated at near-plane cuts
    OBJECT_FACE_TWO_SIDED = 0x10,  // drawn from both sides
};

typedef void (*ObjectFaceCallback)(ViewFace* face, int32_t viewIndex);
typedef void (*ObjectFaceDrawCallback)(ViewFace* face, VIEW* view);

struct OBJECT {
    INSTANCE* instance;         // 0: kind 1, its thing is this object
    TPL* tpl;                   // 1
    int32_t* cornerShadeA;      // 2: per corner, shade at the edge's first vertex
    int32_t* cornerShadeB;      // 3: at the edge's second vertex
    uint8_t* faceFlags;         // 4: one byte per face
    VECTOR eye;                 // 5-7: eye point of the normal dots
    int32_t* normalDots;        // 8: per normal, normal . eye
    VECTOR secondEye;           // 9-11: not used by the library
    int32_t* secondNormals;     // 12: not used by the library
    int32_t partCount;          // 13
    int32_t* partOrder;         // 14: only for 2 or more parts
    BitSet* faceSet;            // 15: faces added this frame, 2 or more parts
    int32_t frame;              // 16
    int32_t firstSprite;        // 17
    int32_t spriteWidth;        // 18: visible size of the sprite last mapped
    int32_t spriteHeight;       // 19
    int32_t spriteIndex;        // 20
    ObjectFaceCallback faceCallback;          // 21
    ObjectFaceDrawCallback faceDrawCallback;  // 22
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(OBJECT, eye) == 5 * 4, "OBJECT word 5");
static_assert(offsetof(OBJECT, partCount) == 13 * 4, "OBJECT word 13");
static_assert(offsetof(OBJECT, frame) == 16 * 4, "OBJECT word 16");
static_assert(sizeof(OBJECT) == 23 * 4, "OBJECT is 23 words");
#endif

// Null when out of memory (with the template's PSPACE error text, except
// when the instance itself could not be made). Adds one template reference.
OBJECT* OBJECT_construct(TPL* tpl);
// Destroys the instance, releases the template, frees the arrays.
void OBJECT_destroy(OBJECT* object);
// out[i] = normal i . eye for every normal of the template.
void OBJECT_light(OBJECT* object, int32_t* out, const VECTOR* eye);
int32_t OBJECT_add_to_view(OBJECT* object, VIEW* view);
// Camera-facing templates: frame within 0 .. frames - 1 and first sprite
// frame x 226; others keep the frame in both words. Never negative.
void OBJECT_set_frame(OBJECT* object, int32_t frame);
void OBJECT_clear_face_flags(OBJECT* object, uint32_t bits);
// The game's constructor: identity rotation at the origin.
OBJECT* ShapeConstruct(TPL* tpl);

#endif
