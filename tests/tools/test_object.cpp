// OBJECT shapes on written templates: construction, reference counts that
// destroy the template with its last shape, frames of camera-facing
// templates, face flags and the normal dots.
#include <gtest/gtest.h>

#include "engine/instance.h"
#include "engine/list.h"
#include "engine/locale.h"
#include "engine/log.h"
#include "engine/material.h"
#include "engine/object.h"
#include "engine/render_entry.h"
#include "tests/tools/tpl_fixture.h"

namespace {
using Shapes = TplWorld;

// The box has six faces and two parts, so this shape needs both the part order and the face set.
// The checks read every corner and face entry up to the template's own counts, which also touches
// the far end of each working array. TPL_load itself takes no reference, so the 1 found here is
// the shape's own.
TEST_F(Shapes, ConstructSizesTheWorkingArraysAndTakesAReference) {
    TPL* tpl = TPL_load(pspace_, WriteModel("box.tpl", PartedBox()).c_str());
    ASSERT_NE(tpl, nullptr) << pspace_->errorText;
    OBJECT* object = OBJECT_construct(tpl);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(tpl->references, 1);
    EXPECT_EQ(object->tpl, tpl);
    ASSERT_NE(object->instance, nullptr);
    EXPECT_EQ(object->instance->kind, INSTANCE_KIND_OBJECT);
    EXPECT_EQ(object->instance->thing, object);
    EXPECT_EQ(object->instance->owner, pspace_);
    for (int32_t c = 0; c < tpl->cornerCount; ++c) {
        EXPECT_EQ(object->cornerShadeA[c], 0);
        EXPECT_EQ(object->cornerShadeB[c], 0);
    }
    for (int32_t f = 0; f < tpl->faceCount; ++f) EXPECT_EQ(object->faceFlags[f], 0);
    EXPECT_EQ(object->eye.x, -1);
    EXPECT_EQ(object->eye.z, -1);
    EXPECT_EQ(object->secondEye.y, -1);
    // Two parts give a starting order of 0, 1, the order they are stored in. One word of the face
    // set is enough for the six faces.
    EXPECT_EQ(object->partCount, 2);
    EXPECT_EQ(object->partOrder[0], 0);
    EXPECT_EQ(object->partOrder[1], 1);
    ASSERT_NE(object->faceSet, nullptr);
    EXPECT_EQ(object->faceSet->wordCount, 1u);
    EXPECT_EQ(object->spriteWidth, 1);
    EXPECT_EQ(object->spriteHeight, 1);
    EXPECT_EQ(object->spriteIndex, 0);
    EXPECT_EQ(object->faceCallback, &SpriteFaceCallback);
    EXPECT_EQ(object->faceDrawCallback, &SpriteTextureFaceCallback);
    OBJECT_destroy(object);  // the last reference: the template goes too
    ExpectNothingLeft();
}

// With fewer than two parts there is nothing to put in order, so both pointers stay null. Code
// that walks partOrder or faceSet has to check the part count or the pointer first.
TEST_F(Shapes, TemplatesOfFewerThanTwoPartsHaveNoPartOrder) {
    TPL* tpl = TPL_load(pspace_, WriteModel("quad.tpl", OneQuad()).c_str());
    ASSERT_NE(tpl, nullptr);
    OBJECT* object = OBJECT_construct(tpl);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->partOrder, nullptr);
    EXPECT_EQ(object->faceSet, nullptr);
    OBJECT_destroy(object);
    ExpectNothingLeft();
}

TEST_F(Shapes, TheLastShapeDestroysTheTemplateAndItsMaterials) {
    TPL* tpl = TPL_load(pspace_, WriteModel("box.tpl", PartedBox()).c_str());
    ASSERT_NE(tpl, nullptr);
    tpl->references += 1;  // the game's loader holds one too
    // Each shape adds one reference to the loader's one, giving 3. Destroying a and releasing the
    // loader's reference leaves 1, held by b.
    OBJECT* a = ShapeConstruct(tpl);
    OBJECT* b = ShapeConstruct(tpl);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(tpl->references, 3);
    OBJECT_destroy(a);
    // TPL_release answers 0 while someone still holds the template and 1 when it destroyed it. At
    // 0 the template must still be listed in the PSPACE with its materials loaded.
    EXPECT_EQ(TPL_release(tpl), 0);
    EXPECT_EQ(pspace_->templates->value, tpl);
    EXPECT_NE(pspace_->materials, nullptr);
    OBJECT_destroy(b);
    ExpectNothingLeft();
}

// Releasing an instance of two references lowers the count; the second
// release destroys it with its OBJECT, and so the template.
TEST_F(Shapes, InstanceReleaseDestroysItsObject) {
    TPL* tpl = TPL_load(pspace_, WriteModel("quad.tpl", OneQuad()).c_str());
    OBJECT* object = ShapeConstruct(tpl);
    ASSERT_NE(object, nullptr);
    INSTANCE* instance = object->instance;
    // The count is set by hand, so the first release has something to lower without destroying.
    instance->references = 2;
    INSTANCE_release(instance);
    EXPECT_EQ(instance->references, 1);
    EXPECT_EQ(tpl->references, 1);
    // This release frees the instance and its OBJECT together, so neither pointer may be read
    // afterwards. The template's only reference goes with the shape, which is why nothing is left.
    INSTANCE_release(instance);
    ExpectNothingLeft();
}

TEST_F(Shapes, ALocaleDestroysTheShapesItHoldsLast) {
    TPL* tpl = TPL_load(pspace_, WriteModel("quad.tpl", OneQuad()).c_str());
    LOCALE* locale = LOCALE_construct(pspace_, 4);
    OBJECT* kept = ShapeConstruct(tpl);
    OBJECT* held = ShapeConstruct(tpl);
    ASSERT_TRUE(locale && kept && held);
    kept->instance->references = 1;  // someone else holds this one
    // Adding to the locale and destroying it must cancel out for kept, whose count ends at 1 as it
    // began. The held shape has no other holder and goes with the locale, taking the template from
    // 2 references to 1.
    EXPECT_EQ(LOCALE_add_instance(locale, kept->instance), LOCALE_ADDED);
    EXPECT_EQ(LOCALE_add_instance(locale, held->instance), LOCALE_ADDED);
    LOCALE_destroy(locale);
    EXPECT_EQ(tpl->references, 1);
    EXPECT_EQ(kept->instance->references, 1);
    // The instance count is still 1 here. OBJECT_destroy does not wait for it to reach zero, so
    // calling it is right only for the last holder.
    OBJECT_destroy(kept);
    ExpectNothingLeft();
}

TEST_F(Shapes, ShapeConstructPlacesTheShapeAtTheOriginUnrotated) {
    TPL* tpl = TPL_load(pspace_, WriteModel("quad.tpl", OneQuad()).c_str());
    OBJECT* object = ShapeConstruct(tpl);
    ASSERT_NE(object, nullptr);
    MATRIX identity;
    MATRIX_identity(&identity);
    // Both matrices are compared over their 12 words, because a shape whose local matrix was set
    // but whose world matrix was not would be placed wrongly until its next update.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(object->instance->local.w[i], identity.w[i]);
        EXPECT_EQ(object->instance->world.w[i], identity.w[i]);
    }
    EXPECT_EQ(object->instance->rotationCounter, 3u);
    OBJECT_destroy(object);
    ExpectNothingLeft();
}

// A shape that cannot be made says so in the debug log.
TEST_F(Shapes, AFailedShapeIsLogged) {
    std::string log = dir_.File("zintrix.log");
    // The log has to be open before the failing call and closed before the file is read, so that
    // the message has reached the disk.
    ASSERT_NE(OpenDebugLog(log.c_str()), nullptr);
    EXPECT_EQ(ShapeConstruct(nullptr), nullptr);
    CloseDebugLog();
    EXPECT_NE(dir_.Read(log).find("Failed shape construct"), std::string::npos) << dir_.Read(log);
    ExpectNothingLeft();
}

TEST_F(Shapes, FramesOfCameraFacingTemplatesStayInsideTheTable) {
    // 452 sprites are two frames of 226 views, so the valid frames are 0 and 1.
    dir_.Write("BALL.SHP", SpriteTableOf(452));  // materials open their names in upper case
    ModelDescription model = OneQuad("ball.shp");
    model.cameraFacing = true;
    TPL* tpl = TPL_load(pspace_, WriteModel("ball.tpl", model).c_str());
    ASSERT_NE(tpl, nullptr) << pspace_->errorText;
    OBJECT* object = ShapeConstruct(tpl);
    ASSERT_NE(object, nullptr);
    // The asked frame is held to 0..1 and the first sprite is the kept frame times 226: asking for
    // 5 gives frame 1 and sprite 226, asking for -1 gives 0 and 0. The clamp must come before the
    // multiplication, since INT32_MAX times 226 does not fit in 32 bits.
    const struct {
        int32_t asked, frame, first;
    } table[] = {{0, 0, 0}, {1, 1, 226}, {5, 1, 226}, {2, 1, 226}, {-1, 0, 0}, {INT32_MIN, 0, 0}, {INT32_MAX, 1, 226}};
    for (const auto& c : table) {
        OBJECT_set_frame(object, c.asked);
        EXPECT_EQ(object->frame, c.frame) << c.asked;
        EXPECT_EQ(object->firstSprite, c.first) << c.asked;
    }
    OBJECT_destroy(object);
    ExpectNothingLeft();
}

// Without a camera-facing sprite table there is no upper limit and no factor of 226, so frame 7
// starts at sprite 7. Negative frames are still raised to 0.
TEST_F(Shapes, FramesOfOtherTemplatesAreKeptAsGiven) {
    TPL* tpl = TPL_load(pspace_, WriteModel("quad.tpl", OneQuad()).c_str());
    OBJECT* object = ShapeConstruct(tpl);
    OBJECT_set_frame(object, 7);
    EXPECT_EQ(object->frame, 7);
    EXPECT_EQ(object->firstSprite, 7);
    OBJECT_set_frame(object, -4);
    EXPECT_EQ(object->frame, 0);
    EXPECT_EQ(object->firstSprite, 0);
    OBJECT_destroy(object);
}

TEST_F(Shapes, ClearingFaceFlagsLeavesTheOtherBits) {
    TPL* tpl = TPL_load(pspace_, WriteModel("box.tpl", PartedBox()).c_str());
    OBJECT* object = ShapeConstruct(tpl);
    // Bits 5 to 7 hold the face number, which fits because the box has only faces 0 to 5, and 0x1D
    // sets bits 0, 2, 3 and 4 below them. Face 5 starts as 0xBD and becomes 0xAD once 0x10 is
    // cleared, so a write that hit the wrong face or bit would show.
    for (int32_t f = 0; f < tpl->faceCount; ++f) object->faceFlags[f] = static_cast<uint8_t>(0x1D | (f << 5));
    OBJECT_clear_face_flags(object, 0x10);
    for (int32_t f = 0; f < tpl->faceCount; ++f) EXPECT_EQ(object->faceFlags[f], (0x0D | (f << 5)) & 0xFF) << f;
    // 32 is bit 5, which is set only for the odd faces 1, 3 and 5. The even ones check that
    // clearing an unset bit does not turn it on.
    OBJECT_clear_face_flags(object, 32);
    for (int32_t f = 0; f < tpl->faceCount; ++f) EXPECT_EQ(object->faceFlags[f] & 0x20, 0) << f;
    OBJECT_destroy(object);
}

// The box's normals lie on the axes, so each dot is one eye component.
TEST_F(Shapes, NormalDotsFollowTheEye) {
    TPL* tpl = TPL_load(pspace_, WriteModel("box.tpl", PartedBox()).c_str());
    OBJECT* object = ShapeConstruct(tpl);
    ASSERT_EQ(tpl->normalCount, 6);
    // The eye is at (3, -5, 7.5) in 16.16. The half in z shows whether the dot keeps its fraction.
    VECTOR eye{3 * 0x10000, -5 * 0x10000, 7 * 0x10000 + 0x8000};
    OBJECT_light(object, object->normalDots, &eye);
    for (int32_t i = 0; i < tpl->normalCount; ++i) {
        // A normal of 1.0 is 65536, so x and y may use whole units: 65536 * 3 is 3.0 in 16.16.
        // Dividing z the same way would drop the half, so eye.z is taken whole with the sign of
        // the normal.
        int32_t expected = tpl->normalX[i] * (eye.x / 0x10000) + tpl->normalY[i] * (eye.y / 0x10000) +
                           (tpl->normalZ[i] == 0 ? 0 : (tpl->normalZ[i] > 0 ? eye.z : -eye.z));
        EXPECT_EQ(object->normalDots[i], expected) << i;
    }
    // Every face's front is where its plane says: the eye outside the box
    // in front of the +z side sees that side from the front only.
    VECTOR front{0, 0, 10 * 0x10000};
    OBJECT_light(object, object->normalDots, &front);
    for (int32_t f = 0; f < tpl->faceCount; ++f) {
        int32_t n = tpl->faceNormal[f];
        // For the four side faces the dot is 0, so only a negative plane term hides them. The +z
        // face gets a dot of 10.0 and the -z face -10.0.
        bool seen = object->normalDots[n] + tpl->facePlane[f] >= 0;
        EXPECT_EQ(seen, tpl->normalZ[n] > 0) << f;
    }
    OBJECT_destroy(object);
}
}  // namespace
