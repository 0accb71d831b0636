/*
 * Keeps a tree of placements and derives world and view matrices from each node's local matrix.
 * The setters change local and then run INSTANCE_update, which carries the parent's world down the
 * tree; INSTANCE_transform builds view from world, so it must follow them. INSTANCE_render saves
 * the current matrices as the previous copies and hands attached objects to a view. An instance
 * and its attached thing point at each other, so teardown cuts those links before it destroys
 * either side.
 */
#include "engine/instance.h"

#include "engine/camera.h"
#include "engine/object.h"
#include "engine/pspace.h"
#include "engine/render_entry.h"

namespace {
// local multiplied on the left by each ancestor's local matrix, nearest
// first: the placement relative to the world.
MATRIX PlacementInWorld(const INSTANCE* instance) {
    // Built from the local matrices alone, so the result is right even when the stored world
    // matrices are out of date.
    MATRIX placement = instance->local;
    for (const INSTANCE* up = instance->parent; up; up = up->parent) {
        MATRIX_multiply(up->local, placement, &placement);
    }
    return placement;
}

// One single-axis rotation of the local matrix, counted; every 256th is
// followed by re-orthonormalisation so rounding drift cannot shear it.
void RotateCounted(INSTANCE* instance, int32_t axis, int32_t angle) {
    MATRIX_rotate(&instance->local, 1, axis, angle);
    instance->rotationCounter += 1;
    // Each INSTANCE_rotate counts three, so from zero the 86th call reaches 256 on its first axis.
    if ((instance->rotationCounter & 0xFFu) == 0) MATRIX_orthonormalize(&instance->local);
}

// Takes the attached thing off the instance and destroys it by its kind.
void DestroyThing(INSTANCE* instance) {
    void* thing = instance->thing;
    if (!thing) return;
    // Cleared before the destroy calls below, so a nested call that comes back to this instance
    // finds nothing left to destroy.
    instance->thing = nullptr;
    switch (instance->kind) {
        case INSTANCE_KIND_OBJECT: {
            OBJECT* object = static_cast<OBJECT*>(thing);
            object->instance = nullptr;
            OBJECT_destroy(object);
            break;
        }
        case INSTANCE_KIND_CAMERA: {
            CAMERA* camera = static_cast<CAMERA*>(thing);
            camera->instance = nullptr;
            CAMERA_destroy(camera);
            break;
        }
        case INSTANCE_KIND_LINK4:
            *static_cast<INSTANCE**>(thing) = nullptr;
            DestroyNodeLink4(thing);
            break;
        default:
            break;
    }
}
}  // namespace

INSTANCE* INSTANCE_construct(PSPACE* pspace, uint32_t kind, void* thing) {
    // The zeroed block supplies the null tree links, the zero reference count and the zero
    // rotation counter.
    INSTANCE* instance = static_cast<INSTANCE*>(CountedCalloc(1, sizeof(INSTANCE)));
    if (!instance) return nullptr;
    instance->owner = pspace;
    MATRIX_identity(&instance->local);
    instance->previousLocal = instance->local;
    instance->world = instance->local;
    instance->previousWorld = instance->local;
    instance->view = instance->local;
    instance->previousView = instance->local;
    instance->kind = kind;
    instance->thing = thing;
    return instance;
}

// A new instance holds zero references, so releasing it without having added one takes the count
// to -1 and destroys it.
void INSTANCE_release(INSTANCE* instance) {
    if (!instance) return;
    instance->references -= 1;
    if (instance->references <= 0) INSTANCE_destroy(instance);
}

void INSTANCE_destroy(INSTANCE* instance) {
    if (!instance) return;
    DestroyThing(instance);
    // For a child this removes it from the parent's list, which is what lets the parent's loop
    // below move on to the next child.
    INSTANCE_detach(instance);
    // Every child goes with its parent, so no child is left pointing at
    // freed memory; each child's destroy unlinks it from this list.
    while (instance->firstChild) INSTANCE_destroy(instance->firstChild);
    // Detaching a child has already nulled these links; they can only be set here for a root that
    // has siblings.
    if (instance->previousSibling) instance->previousSibling->nextSibling = instance->nextSibling;
    if (instance->nextSibling) instance->nextSibling->previousSibling = instance->previousSibling;
    CountedFree(instance);
}

void INSTANCE_destroy_owned(INSTANCE** link) {
    INSTANCE* instance = *link;
    if (!instance) return;
    *link = nullptr;
    // With thing null, INSTANCE_destroy skips the attached thing, whose own teardown stays with
    // the caller.
    instance->thing = nullptr;
    INSTANCE_destroy(instance);
}

void INSTANCE_detach(INSTANCE* instance) {
    if (!instance || !instance->parent) return;
    // Must be computed while the parent link is still in place, because the walk up the ancestors
    // starts from it.
    instance->local = PlacementInWorld(instance);
    INSTANCE* parent = instance->parent;
    if (parent->firstChild == instance) parent->firstChild = instance->nextSibling;
    if (instance->previousSibling) instance->previousSibling->nextSibling = instance->nextSibling;
    if (instance->nextSibling) instance->nextSibling->previousSibling = instance->previousSibling;
    instance->parent = nullptr;
    instance->previousSibling = nullptr;
    instance->nextSibling = nullptr;
    // The sibling links are null by now, so the update covers just this instance and its
    // descendants, not its former siblings.
    INSTANCE_update(instance);
}

void INSTANCE_set_position(INSTANCE* instance, int32_t x, int32_t y, int32_t z) {
    MATRIX_set_translation(&instance->local, x, y, z);
    INSTANCE_update(instance);
}

void INSTANCE_set_rotation(INSTANCE* instance, int32_t a1, int32_t a2, int32_t a3) {
    MATRIX_identity_rotation(&instance->local);
    instance->rotationCounter = 0;
    INSTANCE_rotate(instance, a1, a2, a3);
}

void INSTANCE_rotate(INSTANCE* instance, int32_t a1, int32_t a2, int32_t a3) {
    RotateCounted(instance, 1, a1);
    RotateCounted(instance, 2, a2);
    RotateCounted(instance, 3, a3);
    INSTANCE_update(instance);
}

// Siblings are walked by the loop and children by recursion. The first node's parent must already
// have a current world matrix, since it is read here and not recomputed.
void INSTANCE_update(INSTANCE* instance) {
    for (INSTANCE* node = instance; node; node = node->nextSibling) {
        if (node->parent) {
            MATRIX_multiply(node->parent->world, node->local, &node->world);
        } else {
            node->world = node->local;
        }
        if (node->firstChild) INSTANCE_update(node->firstChild);
    }
}

void INSTANCE_transform(INSTANCE* instance, const MATRIX* camera) {
    for (INSTANCE* node = instance; node; node = node->nextSibling) {
        // World already includes every ancestor, so the same camera matrix applies at each depth.
        MATRIX_multiply(*camera, node->world, &node->view);
        if (node->firstChild) INSTANCE_transform(node->firstChild, camera);
    }
}

void INSTANCE_camera_matrix(const INSTANCE* instance, MATRIX* out) {
    MATRIX placement = PlacementInWorld(instance);
    // Rigid inverse: R^T with no translation, times a translation by -t,
    // which gives the translation -R^T t.
    MATRIX rotation = *MATRIX_invert_rotation(&placement);
    MATRIX shift;
    MATRIX_identity(&shift);
    MATRIX_set_translation(&shift, rotation.w[3], rotation.w[7], rotation.w[11]);
    rotation.w[3] = rotation.w[7] = rotation.w[11] = 0;
    MATRIX_multiply(rotation, shift, out);
}

void INSTANCE_save_previous(INSTANCE* instance) {
    instance->previousLocal = instance->local;
    instance->previousWorld = instance->world;
    instance->previousView = instance->view;
}

// Nodes are visited parent first, then children, then the next sibling. A failure ends the walk at
// once, so nodes not yet reached keep their older previous matrices.
int32_t INSTANCE_render(INSTANCE* instance, VIEW* view) {
    for (INSTANCE* node = instance; node; node = node->nextSibling) {
        INSTANCE_save_previous(node);
        if ((node->kind & INSTANCE_KIND_OBJECT) && node->thing) {
            if (!OBJECT_add_to_view(static_cast<OBJECT*>(node->thing), view)) return 0;
        }
        if (node->firstChild && !INSTANCE_render(node->firstChild, view)) return 0;
    }
    return 1;
}
