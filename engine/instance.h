// INSTANCE: the placement of one renderable thing (an OBJECT or a CAMERA) in
// the 3D library, with its local, world and view transforms and the links of
// a transform tree. Every instance the system makes is a root; the walks
// still follow the tree links.
#ifndef ENGINE_INSTANCE_H
#define ENGINE_INSTANCE_H

#include <cstddef>
#include <cstdint>

#include "engine/matrix.h"

struct PSPACE;
struct VIEW;

enum : uint32_t {
    INSTANCE_KIND_OBJECT = 1,
    INSTANCE_KIND_CAMERA = 2,
    INSTANCE_KIND_LINK4 = 4,  // a third attachment kind; nothing makes one
};

// Single-axis rotations between two re-orthonormalisations of the local
// matrix: the low byte of the rotation counter wrapping to 0.
enum { INSTANCE_ORTHO_PERIOD = 256 };

struct INSTANCE {
    PSPACE* owner;
    MATRIX local;          // relative to the parent, or to the world for a root
    MATRIX previousLocal;  // the previous copies are written before each render
    MATRIX world;          // parent's world x local
    MATRIX previousWorld;
    MATRIX view;           // camera x world, set per frame
    MATRIX previousView;
    uint32_t kind;
    int32_t references;
    void* thing;           // its first word points back to this instance
    uint32_t rotationCounter;
    INSTANCE* parent;
    INSTANCE* previousSibling;
    INSTANCE* nextSibling;
    INSTANCE* firstChild;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(INSTANCE, local) == 4, "INSTANCE local matrix");
static_assert(offsetof(INSTANCE, kind) == 4 + 6 * 52, "INSTANCE kind after six matrices");
static_assert(offsetof(INSTANCE, parent) == 332, "INSTANCE tree links");
static_assert(sizeof(INSTANCE) == 348, "INSTANCE is 87 words");
#endif

// All six matrices identity; no references; null (no text) when out of memory.
INSTANCE* INSTANCE_construct(PSPACE* pspace, uint32_t kind, void* thing);
// One reference fewer; destroyed at 0 or below. Null is ignored.
void INSTANCE_release(INSTANCE* instance);
// Destroys the attached thing, detaches the instance, destroys its children,
// unlinks it from its siblings and frees it. Null is ignored.
void INSTANCE_destroy(INSTANCE* instance);
// Destroys the instance a thing holds in *link, clearing the link and the
// instance's thing first so that neither destroys the other again.
void INSTANCE_destroy_owned(INSTANCE** link);
// Makes the instance a root, keeping its placement in the world.
void INSTANCE_detach(INSTANCE* instance);
void INSTANCE_set_position(INSTANCE* instance, int32_t x, int32_t y, int32_t z);
// Rotation restarted from identity (translation kept) and the counter cleared.
void INSTANCE_set_rotation(INSTANCE* instance, int32_t a1, int32_t a2, int32_t a3);
// About the local axes 1, 2, 3 in turn (16.16 degrees); each counts one.
void INSTANCE_rotate(INSTANCE* instance, int32_t a1, int32_t a2, int32_t a3);
// World matrices of the instance, its following siblings and their children.
void INSTANCE_update(INSTANCE* instance);
// View matrices = camera x world, over the same walk.
void INSTANCE_transform(INSTANCE* instance, const MATRIX* camera);
// The inverse of the instance's placement: the matrix of a camera standing
// there.
void INSTANCE_camera_matrix(const INSTANCE* instance, MATRIX* out);
void INSTANCE_save_previous(INSTANCE* instance);
// Adds every OBJECT of the walk to the view; 0 at the first failure.
int32_t INSTANCE_render(INSTANCE* instance, VIEW* view);

#endif
