// VIEW and the polygon pipeline on written templates: culling, back faces,
// near-plane cuts, capacity texts and a quad drawn end to end.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/camera.h"
#include "engine/instance.h"
#include "engine/locale.h"
#include "engine/material.h"
#include "engine/object.h"
#include "engine/polygon_pipeline.h"
#include "engine/render_entry.h"
#include "engine/view.h"
#include "tests/tools/tpl_fixture.h"

namespace {
const int32_t ONE = 0x10000;

// A 90-degree camera at the origin looking along -z onto a 32 x 10 pane.
class Views : public TplWorld {
protected:
    void SetUp() override {
        TplWorld::SetUp();
        window_ = WindowCreate(32, 10);
        pane_ = PaneCreate(window_, 0, 0, 31, 9);
        camera_ = CAMERA_construct(pspace_);
        ASSERT_NE(camera_, nullptr);
        CAMERA_set_projection(camera_, 0, ANGLE_90, pane_, ONE, 0);
        UseView(VIEW_construct(pspace_, 50, 200, 16, 16));
        locale_ = LOCALE_construct(pspace_, 8);
        memset(window_->pixels, 0xEE, 320);
    }
    void TearDown() override {
        LOCALE_destroy(locale_);
        CAMERA_destroy(camera_);
        PaneFree(pane_);
        WindowFree(window_);
        TplWorld::TearDown();
    }
    void UseView(VIEW* view) {
        ASSERT_NE(view, nullptr) << pspace_->errorText;
        VIEW* old = pspace_->view;
        PSPACE_set_view(pspace_, view);
        if (old != view) VIEW_destroy(old);
        view_ = view;
    }
    OBJECT* Shape(const std::string& file, const ModelDescription& model, int32_t x, int32_t y, int32_t z) {
        TPL* tpl = TPL_load(pspace_, WriteModel(file, model).c_str());
        EXPECT_NE(tpl, nullptr) << pspace_->errorText;
        if (!tpl) return nullptr;
        OBJECT* o = ShapeConstruct(tpl);
        INSTANCE_set_position(o->instance, x, y, z);
        INSTANCE_update(o->instance);
        EXPECT_EQ(LOCALE_add_instance(locale_, o->instance), LOCALE_ADDED);
        return o;
    }
    int32_t FirstListCount() const { return int32_t(view_->upCursor - view_->firstFace); }
    uint8_t Pixel(int32_t x, int32_t y) const { return window_->pixels[y * 32 + x]; }

    Window* window_ = nullptr;
    Pane* pane_ = nullptr;
    CAMERA* camera_ = nullptr;
    VIEW* view_ = nullptr;
    LOCALE* locale_ = nullptr;
};

TEST_F(Views, QuadIsDrawnOverItsProjectedRectangle) {
    OBJECT* quad = Shape("quad.tpl", OneQuad(), 0, 0, -4 * ONE);
    ASSERT_NE(quad, nullptr);
    ASSERT_EQ(CAMERA_render(camera_, locale_), 1) << pspace_->errorText;
    ASSERT_EQ(FirstListCount(), 1);
    uint8_t colour = quad->tpl->materials[0].material->paletteIndex;

    // x and y = +-0.25 after division: columns 11..19, lines 0..8.
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            bool inside = x >= 11 && x <= 19 && y <= 8;
            ASSERT_EQ(Pixel(x, y), inside ? colour : 0xEE) << x << "," << y;
        }
    EXPECT_EQ(pspace_->frameCounter, 1u);
    EXPECT_EQ(pspace_->spansUsed, 9);
}

TEST_F(Views, ObjectsBeyondFarOrBesideTheViewAddNothing) {
    Shape("far.tpl", OneQuad(), 0, 0, -32500 * ONE);  // beyond the default yonder of -32000.0
    Shape("side.tpl", OneQuad(), 40 * ONE, 0, -4 * ONE);
    Shape("behind.tpl", OneQuad(), 0, 0, 4 * ONE);
    EXPECT_EQ(CAMERA_render(camera_, locale_), 1);
    EXPECT_EQ(FirstListCount(), 0);
    EXPECT_EQ(view_->vertexCursor, view_->firstVertex);
}

TEST_F(Views, BackFacesAreDroppedUnlessTwoSided) {
    OBJECT* quad = Shape("quad.tpl", OneQuad(), 0, 0, -4 * ONE);
    INSTANCE_set_rotation(quad->instance, 0, ANGLE_180, 0);
    INSTANCE_update(quad->instance);
    ASSERT_EQ(CAMERA_render(camera_, locale_), 1);
    EXPECT_EQ(FirstListCount(), 0);
    EXPECT_EQ(quad->faceFlags[0] & 0x01, 0x01);
    ViewVertex front[4];
    quad->faceFlags[0] |= OBJECT_FACE_TWO_SIDED;
    ASSERT_EQ(CAMERA_render(camera_, locale_), 1);
    ASSERT_EQ(FirstListCount(), 1);
    EXPECT_TRUE(view_->firstFace->flags & FACE_REVERSED);
    memcpy(front, view_->firstFace->vertices, sizeof front);
    // Reversed, the loop is clockwise on screen again: the walk fills it.
    EXPECT_NE(view_->firstFace->spanTail, nullptr);
    EXPECT_NE(Pixel(15, 4), 0xEE);
}

TEST_F(Views, NearPlaneCutsEdgesAtOne) {
    // A floor quad just below the camera from z = -0.5 to z = -2.0, narrow
    // enough that its cut edges stay inside the side planes.
    ModelDescription m;
    m.materials = {"90 90 90.RGB"};
    m.vertices = {{-0.2, -0.1, -0.5}, {0.2, -0.1, -0.5}, {0.2, -0.1, -2.0}, {-0.2, -0.1, -2.0}};
    m.faces = {{{{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 0, 1}}, 0}};
    OBJECT* floor = Shape("floor.tpl", m, 0, 0, 0);
    floor->faceFlags[0] |= OBJECT_FACE_TWO_SIDED;
    ASSERT_EQ(CAMERA_render(camera_, locale_), 1);
    ASSERT_EQ(FirstListCount(), 1);
    const ViewFace& f = *view_->firstFace;
    int32_t atNear = 0;
    for (int32_t i = 0; i < f.vertexCount; ++i) {
        EXPECT_LE(f.vertices[i].w, 0x40000000);
        atNear += f.vertices[i].w == 0x40000000;
    }
    EXPECT_EQ(f.vertexCount, 4);
    EXPECT_EQ(atNear, 2);
}

TEST_F(Views, AViewOfOneFaceReportsTheShortage) {
    UseView(VIEW_construct(pspace_, 1, 200, 0, 0));
    Shape("quad.tpl", OneQuad(), 0, 0, -4 * ONE);
    EXPECT_EQ(CAMERA_render(camera_, locale_), 0);
    EXPECT_STREQ(pspace_->errorText, "VIEW_add_object(): Insufficient faces allocated for view.\n");
}

// The locale stops at the first shape that does not fit: the entries after
// it are not rendered, so their previous matrices are not saved.
TEST_F(Views, ALocaleStopsAtTheFirstShapeThatDoesNotFit) {
    UseView(VIEW_construct(pspace_, 1, 200, 0, 0));
    OBJECT* first = Shape("quad.tpl", OneQuad(), 0, 0, -4 * ONE);
    OBJECT* second = Shape("quad.tpl", OneQuad(), ONE, 0, -6 * ONE);
    ASSERT_TRUE(first && second);
    MATRIX identity;
    MATRIX_identity(&identity);
    EXPECT_EQ(CAMERA_render(camera_, locale_), 0);
    EXPECT_EQ(memcmp(&first->instance->previousView, &first->instance->view, sizeof(MATRIX)), 0);
    EXPECT_NE(memcmp(&second->instance->view, &identity, sizeof(MATRIX)), 0);  // transformed
    EXPECT_EQ(memcmp(&second->instance->previousView, &identity, sizeof(MATRIX)), 0);  // but not rendered
}

TEST_F(Views, TooFewVerticesReportTheShortage) {
    UseView(VIEW_construct(pspace_, 10, 3, 0, 0));
    Shape("quad.tpl", OneQuad(), 0, 0, -4 * ONE);
    EXPECT_EQ(CAMERA_render(camera_, locale_), 0);
    EXPECT_STREQ(pspace_->errorText, "VIEW_add_object(): Insufficient vertices allocated for view.\n");
}

TEST_F(Views, PartsAreCulledByTheirOwnSpheres) {
    OBJECT* box = Shape("box.tpl", PartedBox(), 0, 0, -20 * ONE);
    ASSERT_EQ(CAMERA_render(camera_, locale_), 1);
    int32_t whole = FirstListCount();
    EXPECT_GE(whole, 1);
    EXPECT_LE(whole, 3);  // a closed box shows at most three sides
    // Each face is added once although parts share none here.
    for (ViewFace* f = view_->firstFace; f < view_->upCursor; ++f) EXPECT_EQ(f->object, box);
}

// A camera-facing model on a table of 226 views of one 4 x 4 sprite of
// colour 7.
ModelDescription SpriteModel(double r = 8) {
    ModelDescription m;
    m.materials = {"sprites.shp"};
    m.cameraFacing = true;
    m.vertices = {{r, r, 0}, {-r, r, 0}, {-r, -r, 0}, {r, -r, 0}};
    m.faces = {{{{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 0, 1}}, 0}};
    return m;
}

TEST_F(Views, CameraFacingSpritesDrawThroughTheSpriteWindow) {
    Bytes table = SpriteTableOf(226);
    dir_.Write("sprites.shp", table);
    dir_.Write("SPRITES.SHP", table);
    OBJECT* ball = Shape("ball.tpl", SpriteModel(), 0, 0, -40 * ONE);
    ASSERT_NE(ball, nullptr);
    ASSERT_EQ(CAMERA_render(camera_, locale_), 1) << pspace_->errorText;
    ASSERT_EQ(view_->downCursor + 1, view_->lastFace);  // one face, second list
    const ViewFace& f = *view_->lastFace;
    EXPECT_EQ(f.flags & 0x8C8u, 0x8C8u);
    EXPECT_EQ(ball->spriteWidth, 5);  // the visible rectangle, right end exclusive, plus one
    EXPECT_EQ(ball->spriteHeight, 4);
    int32_t sevens = 0, others = 0;
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            if (Pixel(x, y) == 7) {
                ++sevens;
                EXPECT_TRUE(x >= 12 && x <= 19) << x;
            } else if (Pixel(x, y) != 0xEE) {
                ++others;
            }
        }
    EXPECT_GT(sevens, 4);
    EXPECT_EQ(others, 0);
    // A sprite window too small for the sprite: the face is not drawn.
    memset(window_->pixels, 0xEE, 320);
    UseView(VIEW_construct(pspace_, 50, 200, 2, 2));
    ASSERT_EQ(CAMERA_render(camera_, locale_), 1);
    for (int32_t i = 0; i < 320; ++i) ASSERT_EQ(window_->pixels[i], 0xEE) << i;
}

TEST_F(Views, ASpriteTableReadAgainIsCheckedAgain) {
    // A table found valid once is not checked on every frame; a material that
    // reads its file again must have it checked again.
    Bytes table = SpriteTableOf(226);
    dir_.Write("sprites.shp", table);
    dir_.Write("SPRITES.SHP", table);
    OBJECT* ball = Shape("ball.tpl", SpriteModel(), 0, 0, -40 * ONE);
    ASSERT_NE(ball, nullptr);
    ASSERT_EQ(CAMERA_render(camera_, locale_), 1) << pspace_->errorText;
    ASSERT_EQ(view_->downCursor + 1, view_->lastFace);
    EXPECT_GT(view_->lastFace->vertexCount, 0);
    // The same file with an entry count beyond its length.
    table[4] = table[5] = table[6] = 0xFF;
    table[7] = 0x7F;
    dir_.Write("sprites.shp", table);
    dir_.Write("SPRITES.SHP", table);
    MATERIAL* m = ball->tpl->materials[0].material;
    ASSERT_NE(MATERIAL_load_file(m), nullptr) << pspace_->errorText;
    memset(window_->pixels, 0xEE, 320);
    ASSERT_EQ(CAMERA_render(camera_, locale_), 1) << pspace_->errorText;
    EXPECT_EQ(view_->downCursor, view_->lastFace) << "the refused table's face is not stored";
    for (int32_t i = 0; i < 320; ++i) ASSERT_EQ(window_->pixels[i], 0xEE) << i;
}

TEST_F(Views, SpanShortageIsReportedAfterTheFirstList) {
    Shape("quad.tpl", OneQuad(), 0, 0, -4 * ONE);
    pspace_->spanCapacity = 5;  // the pool itself is larger
    EXPECT_EQ(CAMERA_render(camera_, locale_), 0);
    EXPECT_STREQ(pspace_->errorText, "VIEW_render(): Insufficient spans allocated in PSPACE.\n");
    EXPECT_EQ(pspace_->spansUsed, 9);
    pspace_->spanCapacity = 100;
}

TEST_F(Views, SecondListFacesAreDrawnAfterTheFirst) {
    // A sprite face (second list) just in front of an opaque quad: both keep
    // their spans, the sprite is drawn over the quad, and the quad shows
    // where the sprite window was left clear (its last column).
    Bytes table = SpriteTableOf(226);
    dir_.Write("sprites.shp", table);
    dir_.Write("SPRITES.SHP", table);
    OBJECT* quad = Shape("quad.tpl", OneQuad(), 0, 0, -4 * ONE);
    Shape("ball.tpl", SpriteModel(), 0, 0, -60 * ONE);
    OBJECT* front = Shape("front.tpl", SpriteModel(1), 0, 0, -(7 * ONE) / 2);
    ASSERT_NE(front, nullptr);
    ASSERT_EQ(CAMERA_render(camera_, locale_), 1) << pspace_->errorText;
    ASSERT_EQ(view_->lastFace - view_->downCursor, 2);
    EXPECT_NE(view_->firstFace->spanTail, nullptr);
    uint8_t colour = quad->tpl->materials[0].material->paletteIndex;
    int32_t sevens = 0, quadPixels = 0;
    for (int32_t i = 0; i < 320; ++i) {
        sevens += window_->pixels[i] == 7;
        quadPixels += window_->pixels[i] == colour;
    }
    EXPECT_GT(sevens, 27);
    EXPECT_GT(quadPixels, 0);
    EXPECT_EQ(Pixel(13, 4), 7);
    EXPECT_LT(quadPixels, 27);
}

TEST_F(Views, ConstructFailureTextsFreeWhatWasMade) {
    uint32_t blocks = CountedBlocks;
    EXPECT_EQ(VIEW_construct(pspace_, 0x7FFFFFFF, 10, 0, 0), nullptr);
    EXPECT_STREQ(pspace_->errorText, "VIEW_construct(): Insufficient memory for 2147483647 faces.");
    EXPECT_EQ(VIEW_construct(pspace_, 10, 0x7FFFFFF0, 0, 0), nullptr);
    EXPECT_STREQ(pspace_->errorText, "VIEW_construct(): Insufficient memory for 2147483632 vertices.");
    EXPECT_EQ(CountedBlocks, blocks);
    VIEW* one = VIEW_construct(pspace_, 0, 1, 0, 0);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->firstFace, one->lastFace);
    EXPECT_EQ(one->spriteWindow, nullptr);
    VIEW_destroy(one);
    EXPECT_EQ(CountedBlocks, blocks);
}
}  // namespace
