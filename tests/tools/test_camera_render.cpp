// A camera renders a locale of written shapes through the PSPACE's VIEW
// into a window: the end-to-end road of shapes, instances and cameras.
#include <gtest/gtest.h>

#include <vector>

#include "engine/camera.h"
#include "engine/instance.h"
#include "engine/locale.h"
#include "engine/material.h"
#include "engine/object.h"
#include "engine/view.h"
#include "engine/window.h"
#include "tests/tools/tpl_fixture.h"

namespace {
const int32_t kOne = 0x10000;

class CameraRender : public TplWorld {
protected:
    void SetUp() override {
        TplWorld::SetUp();
        VIEW* view = VIEW_construct(pspace_, 50, 200, 64, 64);
        ASSERT_NE(view, nullptr) << pspace_->errorText;
        PSPACE_set_view(pspace_, view);
        pixels_.assign(64 * 48, 0);
        window_ = Window{pixels_.data(), 63, 47, 0, nullptr};
        pane_ = Pane{&window_, 0, 0, 63, 47};
        camera_ = CAMERA_construct(pspace_);
        ASSERT_NE(camera_, nullptr);
        CAMERA_set_projection(camera_, 0, 90 * kOne, &pane_, kOne, 0);
        locale_ = LOCALE_construct(pspace_, 4);
    }
    void TearDown() override {
        LOCALE_destroy(locale_);
        CAMERA_destroy(camera_);
        TplWorld::TearDown();
    }
    std::vector<uint8_t> pixels_;
    Window window_{};
    Pane pane_{};
    CAMERA* camera_ = nullptr;
    LOCALE* locale_ = nullptr;
};

// A quad facing +z, seen from +z: its colour fills the middle of the pane.
// Turned away, it is culled as a back face and nothing is drawn.
TEST_F(CameraRender, AQuadInFrontIsDrawnAndFromBehindIsNot) {
    TPL* tpl = TPL_load(pspace_, WriteModel("quad.tpl", OneQuad()).c_str());
    ASSERT_NE(tpl, nullptr);
    OBJECT* shape = ShapeConstruct(tpl);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(LOCALE_add_instance(locale_, shape->instance), LOCALE_ADDED);
    uint8_t colour = tpl->materials[0].material->paletteIndex;
    ASSERT_NE(colour, 0);

    INSTANCE_set_position(camera_->instance, 0, 0, 4 * kOne);
    ASSERT_EQ(CAMERA_render(camera_, locale_), 1) << pspace_->errorText;
    EXPECT_EQ(pspace_->view->upCursor - pspace_->view->firstFace, 1);
    EXPECT_EQ(pixels_[24 * 64 + 32], colour);
    EXPECT_EQ(pixels_[1 * 64 + 1], 0);  // the quad covers only the middle

    std::fill(pixels_.begin(), pixels_.end(), 0);
    INSTANCE_set_rotation(shape->instance, 0, 180 * kOne, 0);
    ASSERT_EQ(CAMERA_render(camera_, locale_), 1);
    EXPECT_EQ(shape->faceFlags[0] & OBJECT_FACE_BACK, OBJECT_FACE_BACK);
    EXPECT_EQ(pixels_[24 * 64 + 32], 0);
}

// A camera-facing shape draws its sprite, whichever way it is turned, when
// its quad is laid out as the generator lays out the ball and the impacts:
// front toward -z, u growing toward -x and v toward -y. (Turned toward the
// camera, that keeps the corners clockwise on screen.)
TEST_F(CameraRender, ACameraFacingShapeShowsItsSprite) {
    dir_.Write("DOT.SHP", SpriteTableOf(226));  // materials open upper-case names
    ModelDescription model;
    model.materials = {"dot.shp"};
    model.cameraFacing = true;
    model.vertices = {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
    model.faces = {{{{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 0, 1}}, 0}};
    TPL* tpl = TPL_load(pspace_, WriteModel("dot.tpl", model).c_str());
    ASSERT_NE(tpl, nullptr) << pspace_->errorText;
    OBJECT* shape = ShapeConstruct(tpl);
    ASSERT_EQ(LOCALE_add_instance(locale_, shape->instance), LOCALE_ADDED);
    INSTANCE_set_position(camera_->instance, 0, 0, 4 * kOne);
    for (int32_t turn : {0, 90, 180}) {
        std::fill(pixels_.begin(), pixels_.end(), 0);
        INSTANCE_set_rotation(shape->instance, 0, turn * kOne, 0);
        ASSERT_EQ(CAMERA_render(camera_, locale_), 1) << pspace_->errorText;
        EXPECT_EQ(pixels_[24 * 64 + 32], 7) << turn;  // the sprite's colour
    }
}
}  // namespace
