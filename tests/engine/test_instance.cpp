// INSTANCE: construction, rotation counting and re-orthonormalisation, the
// tree walks, the camera matrix and reference release.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera.h"
#include "engine/instance.h"
#include "engine/pspace.h"
#include "engine/render_entry.h"

namespace {
// Each test drives INSTANCE calls and replays the same steps with plain MATRIX operations, then
// compares the fixed-point words exactly, so order and rounding have to match as well as the
// geometry. Tests about ownership also compare the global allocation counters before and after.
// Most instances are roots of kind INSTANCE_KIND_LINK4 with a null thing, which gives a placement
// with nothing attached. Angles and positions are both 16.16 fixed point, so this constant serves
// as one degree and as one unit of length.
const int32_t kDeg = 0x10000;

// The member initialisers read the global counters at the point of declaration, so a snapshot has
// to be declared before the first allocation it is meant to cover. Same() compares against the
// live counters and can be asked repeatedly.
struct CounterSnapshot {
    uint32_t blocks = CountedBlocks;
    uint32_t bytes = CountedBytes;
    bool Same() const { return blocks == CountedBlocks && bytes == CountedBytes; }
};

// There is no tolerance: one unit of 1/65536 in one of the twelve words, or a different changed
// flag, makes two matrices unequal.
bool SameMatrix(const MATRIX& a, const MATRIX& b) {
    for (int i = 0; i < 12; ++i)
        if (a.w[i] != b.w[i]) return false;
    return a.changed == b.changed;
}

MATRIX Identity() {
    MATRIX m;
    MATRIX_identity(&m);
    return m;
}

TEST(Instance, StartsAsAnIdentityRootWithoutReferences) {
    CounterSnapshot before;
    int thing = 0;
    // The kind comes to 8, and thing is the address of a stack variable, which must never reach
    // the heap's free.
    INSTANCE* instance = INSTANCE_construct(nullptr, INSTANCE_KIND_LINK4 + 4, &thing);
    ASSERT_NE(instance, nullptr);
    const MATRIX* all[] = {&instance->local, &instance->previousLocal, &instance->world,
                           &instance->previousWorld, &instance->view, &instance->previousView};
    for (const MATRIX* m : all) EXPECT_TRUE(SameMatrix(*m, Identity()));
    EXPECT_EQ(instance->kind, 8u);
    EXPECT_EQ(instance->thing, &thing);
    EXPECT_EQ(instance->references, 0);
    EXPECT_EQ(instance->rotationCounter, 0u);
    EXPECT_EQ(instance->parent, nullptr);
    EXPECT_EQ(instance->firstChild, nullptr);
    // An unknown kind's thing is not the instance's to free.
    INSTANCE_destroy(instance);
    EXPECT_TRUE(before.Same());
}

TEST(Instance, EveryAxisRotationCountsAndSetRotationRestarts) {
    INSTANCE* instance = INSTANCE_construct(nullptr, INSTANCE_KIND_LINK4, nullptr);
    // One call makes three single-axis rotations, so three calls count 3 * 3 = 9.
    for (int i = 0; i < 3; ++i) INSTANCE_rotate(instance, 10 * kDeg, 0, -5 * kDeg);
    EXPECT_EQ(instance->rotationCounter, 9u);  // zero angles count too
    // The counter restarts at 0 and the three axis rotations made here are counted again, leaving
    // 3.
    INSTANCE_set_rotation(instance, 0, 0, 0);
    EXPECT_EQ(instance->rotationCounter, 3u);
    EXPECT_TRUE(SameMatrix(instance->local, Identity()));
    INSTANCE_destroy(instance);
}

TEST(Instance, SetRotationKeepsTranslationAndUpdatesTheWorld) {
    INSTANCE* instance = INSTANCE_construct(nullptr, INSTANCE_KIND_LINK4, nullptr);
    INSTANCE_set_position(instance, 5 * kDeg, -6 * kDeg, 7 * kDeg);
    INSTANCE_set_rotation(instance, 0, 0, 90 * kDeg);
    // The replay includes the two zero-angle rotations and keeps the axis order 1, 2, 3. An ideal
    // quarter turn could not be written here instead: the fixed-point result is -65535, one unit
    // short of -1.0.
    MATRIX expected = Identity();
    MATRIX_set_translation(&expected, 5 * kDeg, -6 * kDeg, 7 * kDeg);
    MATRIX_rotate(&expected, 1, 1, 0);
    MATRIX_rotate(&expected, 1, 2, 0);
    MATRIX_rotate(&expected, 1, 3, 90 * kDeg);
    EXPECT_TRUE(SameMatrix(instance->local, expected));
    // A root's world follows its local at once, without a call to INSTANCE_update.
    EXPECT_TRUE(SameMatrix(instance->world, expected));
    EXPECT_EQ(instance->local.w[1], -65535);  // axis 3 by 90 degrees, about its own axis
    INSTANCE_destroy(instance);
}

// The 255th single-axis rotation leaves the drift alone; the 256th is
// followed by a re-orthonormalisation.
TEST(Instance, EveryTwoHundredFiftySixthRotationReorthonormalises) {
    INSTANCE* instance = INSTANCE_construct(nullptr, INSTANCE_KIND_LINK4, nullptr);
    MATRIX plain = Identity();
    const int32_t angles[3] = {7 * kDeg + 1234, 3 * kDeg + 77, 11 * kDeg + 4321};
    for (int call = 0; call < 85; ++call) {  // 255 single-axis rotations
        INSTANCE_rotate(instance, angles[0], angles[1], angles[2]);
        // Rotations do not commute, so the axes are replayed in the order INSTANCE_rotate applies
        // them, with axis 1 taking angles[0].
        for (int axis = 1; axis <= 3; ++axis) MATRIX_rotate(&plain, 1, axis, angles[axis - 1]);
    }
    ASSERT_EQ(instance->rotationCounter, 255u);
    EXPECT_TRUE(SameMatrix(instance->local, plain));

    // The repair falls inside this call, between axis 1 and axis 2, as the counter goes from 255
    // to 256. The expected matrix is therefore orthonormalised after the first rotation and only
    // then given the two zero-angle ones. The counter is not reset by the repair and ends at 258.
    INSTANCE_rotate(instance, angles[0], 0, 0);  // the 256th, then two more
    MATRIX_rotate(&plain, 1, 1, angles[0]);
    MATRIX repaired = plain;
    MATRIX_orthonormalize(&repaired);
    ASSERT_FALSE(SameMatrix(plain, repaired)) << "the drift must be visible for this test to mean anything";
    MATRIX_rotate(&repaired, 1, 2, 0);
    MATRIX_rotate(&repaired, 1, 3, 0);
    EXPECT_TRUE(SameMatrix(instance->local, repaired));
    EXPECT_EQ(instance->rotationCounter, 258u);
    INSTANCE_destroy(instance);
}

TEST(Instance, CameraMatrixOfARootIsTheRigidInverse) {
    INSTANCE* instance = INSTANCE_construct(nullptr, INSTANCE_KIND_LINK4, nullptr);
    INSTANCE_set_rotation(instance, 30 * kDeg, -40 * kDeg, 125 * kDeg);
    INSTANCE_set_position(instance, 100 * kDeg, -250 * kDeg, 37 * kDeg + 0x8000);
    MATRIX out;
    // Words 3, 7 and 11 hold the translation and the rest the rotation, whose inverse is its
    // transpose: out.w[1] must equal m.w[4].
    INSTANCE_camera_matrix(instance, &out);
    const MATRIX& m = instance->local;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(out.w[4 * i + j], m.w[4 * j + i]) << i << "," << j;
    VECTOR expected;
    InverseTranslation(&expected, &m);
    EXPECT_EQ(out.w[3], expected.x);
    EXPECT_EQ(out.w[7], expected.y);
    EXPECT_EQ(out.w[11], expected.z);
    // And against real numbers: -R^T t.
    for (int i = 0; i < 3; ++i) {
        // The check above only shows agreement with InverseTranslation; this one computes the
        // value independently in doubles and allows three fixed-point units for rounding.
        double sum = 0;
        for (int j = 0; j < 3; ++j) sum -= (m.w[4 * j + i] / 65536.0) * (m.w[4 * j + 3] / 65536.0);
        EXPECT_NEAR(out.w[4 * i + 3] / 65536.0, sum, 3.0 / 65536.0);
    }
    EXPECT_EQ(out.changed, 1);
    INSTANCE_destroy(instance);
}

TEST(Instance, TransformAndSavePreviousCopyTheRightMatrices) {
    INSTANCE* instance = INSTANCE_construct(nullptr, INSTANCE_KIND_LINK4, nullptr);
    INSTANCE_set_position(instance, 1 * kDeg, 2 * kDeg, 3 * kDeg);
    MATRIX camera = Identity();
    MATRIX_rotate(&camera, 1, 2, 90 * kDeg);
    MATRIX_set_translation(&camera, 0, 0, -10 * kDeg);
    // The camera matrix is the left factor; swapping the two would give a different view.
    INSTANCE_transform(instance, &camera);
    MATRIX expected;
    MATRIX_multiply(camera, instance->world, &expected);
    EXPECT_TRUE(SameMatrix(instance->view, expected));

    EXPECT_EQ(INSTANCE_render(instance, nullptr), 1);  // nothing attached to add
    EXPECT_TRUE(SameMatrix(instance->previousView, instance->view));
    EXPECT_TRUE(SameMatrix(instance->previousWorld, instance->world));
    EXPECT_TRUE(SameMatrix(instance->previousLocal, instance->local));
    INSTANCE_destroy(instance);
}

// A hand-built tree (the library has no attach operation): a parent with
// two children linked as siblings.
struct Tree {
    // There is no destructor, so the test has to destroy the parent, which takes the children
    // still linked to it.
    INSTANCE* parent = INSTANCE_construct(nullptr, INSTANCE_KIND_LINK4, nullptr);
    INSTANCE* first = INSTANCE_construct(nullptr, INSTANCE_KIND_LINK4, nullptr);
    INSTANCE* second = INSTANCE_construct(nullptr, INSTANCE_KIND_LINK4, nullptr);
    Tree() {
        parent->firstChild = first;
        first->parent = second->parent = parent;
        first->nextSibling = second;
        second->previousSibling = first;
        INSTANCE_set_rotation(parent, 0, 0, 90 * kDeg);
        INSTANCE_set_position(parent, 10 * kDeg, 0, 0);
        INSTANCE_set_position(first, 0, 5 * kDeg, 0);
        INSTANCE_set_position(second, 2 * kDeg, 0, 0);
    }
};

TEST(Instance, UpdateComposesChildrenWithTheirParentsWorld) {
    CounterSnapshot before;
    Tree tree;
    // The update starts at the parent because a child's world is built from its parent's, which
    // must be current first.
    INSTANCE_update(tree.parent);
    for (INSTANCE* child : {tree.first, tree.second}) {
        MATRIX expected;
        MATRIX_multiply(tree.parent->world, child->local, &expected);
        EXPECT_TRUE(SameMatrix(child->world, expected));
    }
    // The first child at local (0, 5, 0) under a quarter turn about z lands
    // near (10 - 5, 0, 0).
    EXPECT_NEAR(tree.first->world.w[3] / 65536.0, 5.0, 0.01);
    EXPECT_NEAR(tree.first->world.w[7] / 65536.0, 0.0, 0.01);
    INSTANCE_destroy(tree.parent);  // takes both children with it
    EXPECT_TRUE(before.Same());
}

TEST(Instance, DetachKeepsThePlacementInTheWorld) {
    Tree tree;
    INSTANCE_update(tree.parent);
    // Copied beforehand because detaching rewrites local with this placement: the first child's
    // local translation goes from (0, 5, 0) to about (5, 0, 0).
    MATRIX world = tree.first->world;
    INSTANCE_detach(tree.first);
    EXPECT_EQ(tree.first->parent, nullptr);
    EXPECT_EQ(tree.first->nextSibling, nullptr);
    EXPECT_EQ(tree.parent->firstChild, tree.second);
    EXPECT_EQ(tree.second->previousSibling, nullptr);
    EXPECT_TRUE(SameMatrix(tree.first->local, world));
    EXPECT_TRUE(SameMatrix(tree.first->world, world));
    // Once detached, the child is no longer reached through the parent and needs its own destroy.
    INSTANCE_destroy(tree.first);
    INSTANCE_destroy(tree.parent);
}

TEST(Instance, ReleaseDestroysAtTheLastReferenceWithItsCamera) {
    CounterSnapshot before;
    CAMERA* camera = CAMERA_construct(nullptr);
    ASSERT_NE(camera, nullptr);
    INSTANCE* instance = camera->instance;
    EXPECT_EQ(instance->kind, INSTANCE_KIND_CAMERA);
    EXPECT_EQ(instance->thing, camera);
    // The count is set by hand: the first release lowers it to 1 and frees nothing, the second
    // reaches 0 and frees instance and camera together, leaving both pointers dangling.
    instance->references = 2;
    INSTANCE_release(instance);
    EXPECT_EQ(instance->references, 1);
    EXPECT_FALSE(before.Same());
    INSTANCE_release(instance);
    EXPECT_TRUE(before.Same());
}

// The third attachment kind: a counted record whose first word is its
// instance; destroying the instance frees the record and nothing twice.
TEST(Instance, DestroyTakesAThirdKindAttachmentWithIt) {
    CounterSnapshot before;
    // The record is allocated before its instance because its address is passed as the instance's
    // thing, which ties the two together in both directions.
    INSTANCE** link = static_cast<INSTANCE**>(CountedCalloc(4, sizeof(INSTANCE*)));
    *link = INSTANCE_construct(nullptr, INSTANCE_KIND_LINK4, link);
    ASSERT_NE(*link, nullptr);
    INSTANCE_destroy(*link);
    EXPECT_TRUE(before.Same());

    link = static_cast<INSTANCE**>(CountedCalloc(4, sizeof(INSTANCE*)));
    *link = INSTANCE_construct(nullptr, INSTANCE_KIND_LINK4, link);
    // Either entry point frees both blocks, so the record must not be freed separately. The first
    // round returned the counters to their starting values, which lets the same snapshot serve
    // again.
    DestroyNodeLink4(link);  // from the attachment's side
    EXPECT_TRUE(before.Same());
    DestroyNodeLink4(nullptr);
}

// Nothing is asserted; the test passes if the three calls return.
TEST(Instance, NullIsIgnored) {
    INSTANCE_release(nullptr);
    INSTANCE_destroy(nullptr);
    INSTANCE_detach(nullptr);
}
}  // namespace
