/*
 * Checks the polygon pipeline stage by stage: points become view vertices, faces are clipped to
 * the frustum, projected to pixels, sorted by depth and given a draw mask. Clipping and projection
 * rewrite the vertex array in place, so results are read from the arrays passed in. Positions, u
 * and v are 16.16 fixed point, while w, the reciprocal of depth, is 2.30. The sort and mask tests
 * need no camera.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/camera.h"
#include "engine/material.h"
#include "engine/polygon_pipeline.h"
#include "engine/pspace.h"
#include "engine/span_buffer.h"
#include "engine/view.h"

namespace {
const int32_t ONE = 0x10000;
const int32_t W_ONE = 0x40000000;

// A 90-degree camera on a 320 x 200 pane (window not needed here).
struct CameraWorld : ::testing::Test {
    PSPACE* space = nullptr;
    CAMERA* camera = nullptr;
    Window window{nullptr, 319, 199, 0, nullptr};
    Pane pane{&window, 0, 0, 319, 199};
    void SetUp() override {
        space = PSPACE_construct(100, 10);
        camera = CAMERA_construct(space);
        ASSERT_NE(camera, nullptr);
        CAMERA_set_projection(camera, 0, ANGLE_90, &pane, ONE, 0);
        // ViewVertexFromPoint takes no camera argument and works with the one set here, so this
        // call has to come first.
        PipelineSetCamera(camera);
    }
    void TearDown() override {
        CAMERA_destroy(camera);
        PSPACE_destroy(space);
    }
};

TEST_F(CameraWorld, PointsBeyondTheThresholdDivideInTwoThirty) {
    VECTOR p{ONE / 2, ONE / 4, -2 * ONE};
    ViewVertex v{};
    ViewVertexFromPoint(&p, 7, 4 * ONE, 2 * ONE, &v);
    EXPECT_EQ(v.w, W_ONE / 2);
    EXPECT_EQ(v.x, ONE / 4);
    EXPECT_EQ(v.y, ONE / 8);
    EXPECT_EQ(v.u, 2 * ONE);  // u and v are carried times w
    EXPECT_EQ(v.v, ONE);
    EXPECT_EQ(v.shade, 7);
    VECTOR nearer{ONE / 2, ONE / 4, -ONE / 2};
    // At depth 0.5 the reciprocal would be 2.0, which does not fit signed 2.30, so w stops at 1.0.
    // x still uses the true depth, 0.5 / 0.5 = 1.0, while u is multiplied by the clamped w and
    // stays 4.0.
    ViewVertexFromPoint(&nearer, 7, 4 * ONE, 2 * ONE, &v);
    EXPECT_EQ(v.w, W_ONE);  // clamped
    EXPECT_EQ(v.x, ONE);
    EXPECT_EQ(v.y, ONE / 2);
    EXPECT_EQ(v.u, 4 * ONE);
}

TEST_F(CameraWorld, PaneCornersProjectToTheFirstAndLastPixels) {
    ViewVertex v[4] = {{WrapNeg(camera->boundX), camera->boundY, 0, 0, 0, W_ONE},
                       {camera->boundX, camera->boundY, 0, 0, 0, W_ONE},
                       {camera->boundX, WrapNeg(camera->boundY), 0, 0, 0, W_ONE},
                       {WrapNeg(camera->boundX), WrapNeg(camera->boundY), 0, 0, 0, W_ONE}};
    ViewFace face{v, 4, 0, 0, nullptr, 0, nullptr, nullptr, nullptr};
    ClipPolygonToFrustum(&face, camera);
    ASSERT_EQ(face.vertexCount, 4);
    ProjectPolygon(&face, camera);
    const int32_t want[4][2] = {{0, 0}, {319, 0}, {319, 199}, {0, 199}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, want[i][0]) << i;
        EXPECT_EQ(v[i].y, want[i][1]) << i;
    }
    EXPECT_EQ(face.depth, W_ONE);
}

TEST_F(CameraWorld, FacesOutsideOneSideClipToNothing) {
    int32_t out = WrapAdd(camera->boundX, ONE);
    // Clipping writes back into this array, and a convex face can gain one vertex per plane, hence
    // the extra room.
    ViewVertex v[4 + PIPELINE_CLIP_PLANES] = {{out, ONE / 4, 0, 0, 0, W_ONE},
                                              {out + ONE, ONE / 4, 0, 0, 0, W_ONE},
                                              {out + ONE, -ONE / 4, 0, 0, 0, W_ONE},
                                              {out, -ONE / 4, 0, 0, 0, W_ONE}};
    ViewFace face{v, 4, 0, 0, nullptr, 0, nullptr, nullptr, nullptr};
    ClipPolygonToFrustum(&face, camera);
    EXPECT_EQ(face.vertexCount, 0);
}

TEST_F(CameraWorld, SideClipsLandOnTheBoundAndCarryW) {
    // A square straddling x = bound x, depth rising toward the right.
    int32_t b = camera->boundX;
    // The bound cuts the horizontal edges in the middle, so w there is halfway between 0.5 and
    // 1.0, which is 0.75.
    ViewVertex v[4 + PIPELINE_CLIP_PLANES] = {{b - ONE / 2, ONE / 4, 0, ONE, 0, W_ONE / 2},
                                              {b + ONE / 2, ONE / 4, 0, 3 * ONE, 0, W_ONE},
                                              {b + ONE / 2, -ONE / 4, 0, 3 * ONE, 0, W_ONE},
                                              {b - ONE / 2, -ONE / 4, 0, ONE, 0, W_ONE / 2}};
    // No carry flags: w is interpolated all the same; u is not.
    ViewFace face{v, 4, 0, 0, nullptr, 0, nullptr, nullptr, nullptr};
    ClipPolygonToFrustum(&face, camera);
    ASSERT_EQ(face.vertexCount, 4);
    int onBound = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(v[i].x, b);
        if (v[i].x == b) {
            ++onBound;
            EXPECT_EQ(v[i].w, W_ONE / 4 * 3) << i;
        }
    }
    EXPECT_EQ(onBound, 2);
    ViewVertex a{0, 0, 10, ONE, 2 * ONE, W_ONE / 2}, c{2 * ONE, 0, 30, 3 * ONE, 4 * ONE, W_ONE};
    ViewVertex cut{};
    // The first argument selects the coordinate to cut at, 1 for x and 3 for w. x = 1.0 is halfway
    // from a to c, so the flagged values are averages: u is (1 + 3) / 2 = 2 and shade is (10 + 30)
    // / 2 = 20.
    ClipEdgeAt(1, ONE, &a, &c, &cut, FACE_CARRY_UV | FACE_CARRY_SHADE);
    EXPECT_EQ(cut.x, ONE);
    EXPECT_EQ(cut.w, W_ONE / 4 * 3);
    EXPECT_EQ(cut.u, 2 * ONE);
    EXPECT_EQ(cut.v, 3 * ONE);
    EXPECT_EQ(cut.shade, 20);
    ClipEdgeAt(3, W_ONE / 4 * 3, &a, &c, &cut, 0);
    EXPECT_EQ(cut.x, ONE);
    EXPECT_EQ(cut.w, W_ONE / 4 * 3);
    EXPECT_EQ(cut.shade, 10);  // copied from the first end
}

TEST_F(CameraWorld, FarPlaneClipUsesTheReciprocalOfFar) {
    // Beyond 90 degrees far is pulled in; here with fov 90 and threshold
    // -1.0 > far, w far = 1 / 32000.
    int32_t wFar = WrapNeg(FixedReciprocal30(FixedMul(camera->k, camera->farZ)));
    // w shrinks with distance, so the far plane is a lower bound on it. wFar * 2 lies at half the
    // far distance and is kept; wFar / 2 lies at twice that distance and is cut.
    ViewVertex v[4 + PIPELINE_CLIP_PLANES] = {{0, 0, 0, 0, 0, wFar * 2},
                                              {ONE / 2, 0, 0, 0, 0, wFar / 2},
                                              {ONE / 2, -ONE / 4, 0, 0, 0, wFar / 2},
                                              {0, -ONE / 4, 0, 0, 0, wFar * 2}};
    ViewFace face{v, 4, 0, 0, nullptr, 0, nullptr, nullptr, nullptr};
    ClipPolygonToFrustum(&face, camera);
    ASSERT_EQ(face.vertexCount, 4);
    for (int i = 0; i < 4; ++i) EXPECT_GE(v[i].w, wFar);
}

TEST_F(CameraWorld, FlippedCameraReversesTheWinding) {
    ViewVertex v[4] = {{0, 0, 0, 0, 0, W_ONE}, {ONE / 2, 0, 0, 0, 0, W_ONE}, {ONE / 2, -ONE / 2, 0, 0, 0, W_ONE},
                       {0, -ONE / 2, 0, 0, 0, W_ONE}};
    ViewVertex flipped[4];
    // ProjectPolygon overwrites its vertices, so the flipped run needs its own copy of the
    // unprojected ones.
    std::copy(v, v + 4, flipped);
    ViewFace plain{v, 4, 0, 0, nullptr, 0, nullptr, nullptr, nullptr};
    ProjectPolygon(&plain, camera);
    CAMERA_set_flip(camera, 1);
    ViewFace turned{flipped, 4, 0, 0, nullptr, 0, nullptr, nullptr, nullptr};
    ProjectPolygon(&turned, camera);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(flipped[i].x, v[3 - i].x) << i;
}

TEST_F(CameraWorld, LitShadeBecomesAShadeTableRow) {
    ViewVertex v[3] = {{0, 0, ONE, 0, 0, W_ONE}, {ONE / 2, 0, 0, 0, 0, W_ONE}, {0, -ONE / 2, ONE / 2, 0, 0, W_ONE}};
    ViewFace face{v, 3, 0, FACE_LIT, nullptr, 0, nullptr, nullptr, nullptr};
    ProjectPolygon(&face, camera);
    // The row is (1 - intensity) * 128 in 16.16: intensity 1.0 gives row 0, and 0.5 gives row 64,
    // which is 0x400000.
    EXPECT_EQ(v[0].shade, 0);
    EXPECT_EQ(v[1].shade, 0x800000);  // intensity 0: row 128
    EXPECT_EQ(v[2].shade, 0x400000);
}

// Within the light range a vertex is brightened by (1 - distance / range) x 4
// before it becomes a row; beyond it the shade is left as it was.
TEST_F(CameraWorld, LightRangeBrightensNearVertices) {
    camera->lightRange = 2 * ONE;
    // Distance comes from w, so 0.25 means 4.0, outside the range of 2.0. That vertex keeps
    // intensity -3.0, whose row of 512 is clamped to 255. The third gets -1.5 + 2.0 = 0.5, row 64.
    ViewVertex v[3] = {{0, 0, WrapNeg(2 * ONE), 0, 0, W_ONE},
                       {0, 0, WrapNeg(3 * ONE), 0, 0, W_ONE / 4},
                       {0, 0, WrapNeg(3 * ONE / 2), 0, 0, W_ONE}};
    ViewFace face{v, 3, 0, FACE_LIT, nullptr, 0, nullptr, nullptr, nullptr};
    ProjectPolygon(&face, camera);
    EXPECT_EQ(v[0].shade, 0x800000);  // distance 1.0: +2.0, intensity 0
    EXPECT_EQ(v[1].shade, 0xFF0000);  // distance 4.0: none, clamped
    EXPECT_EQ(v[2].shade, 0x400000);  // intensity 0.5
    camera->lightRange = 0;
}

// qsort promises no order for equal keys, so the comparison functions must break ties themselves,
// by emission order in both directions. Ascending is therefore not descending reversed: the faces
// with key 9 come out as 1, 4, 7 in both.
TEST(PolygonPipeline, EqualKeysKeepEmissionOrderInBothSorts) {
    std::vector<ViewVertex> store(8);
    std::vector<ViewFace> faces(8);
    const int32_t keys[8] = {5, 9, 5, 1, 9, 5, 1, 9};
    for (int i = 0; i < 8; ++i) faces[size_t(i)] = ViewFace{&store[size_t(i)], 3, keys[i], 0, nullptr, i, nullptr, nullptr, nullptr};
    std::vector<ViewFace> down = faces, up = faces;
    qsort(down.data(), 8, sizeof(ViewFace), CompareDepthDescending);
    qsort(up.data(), 8, sizeof(ViewFace), CompareDepthAscending);
    const int wantDown[8] = {1, 4, 7, 0, 2, 5, 3, 6};
    const int wantUp[8] = {3, 6, 0, 2, 5, 1, 4, 7};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(down[size_t(i)].faceIndex, wantDown[i]) << i;
        EXPECT_EQ(up[size_t(i)].faceIndex, wantUp[i]) << i;
    }
}

// The mask VIEW_draw draws with.
struct MaskCase {
    uint32_t flags;
    int32_t second;
    bool columns;
    // Depth step given to the widest span. Its magnitude counts, not its sign: above 0x432 a
    // perspective face changes from 0x400 to 0x300. A non-zero second gives 0x300 even at step 0.
    int32_t widestStep;
    // Bit 0x1 follows second, 0x8 a non-null column pointer and 0x40 FACE_LIT, while 0x80 is set
    // for lit or flat faces. The 0xF00 field is 0x100 for flat faces and 0x200 for textured ones
    // without perspective.
    uint32_t mask;
};

TEST(ViewDrawMask, FromFlagsTextureAndDepthSlope) {
    const MaskCase cases[] = {
        {FACE_PERSPECTIVE | FACE_TEXTURED, 0, false, 0x432, 0x1410},
        {FACE_PERSPECTIVE | FACE_TEXTURED, 0, false, 0x433, 0x1310},
        {FACE_PERSPECTIVE | FACE_TEXTURED, 0, true, -0x433, 0x1318},
        {FACE_PERSPECTIVE | FACE_TEXTURED | FACE_LIT, 0, true, 0, 0x14D8},
        {FACE_PERSPECTIVE | FACE_TEXTURED, 1, false, 0, 0x1311},
        {FACE_TEXTURED, 0, true, 0, 0x1218},
        {FACE_TEXTURED, 1, true, 0, 0x1219},
        {FACE_FLAT, 0, false, 0, 0x1180},
        {FACE_FLAT | FACE_LIT, 1, false, 0, 0x11C0},
    };
    for (const MaskCase& c : cases) {
        MATERIAL material{};
        material.paletteIndex = 42;
        uint32_t columns[1] = {0};
        TextureInfo info{nullptr, c.columns ? columns : nullptr, nullptr, 8, 8};
        ViewVertex v[3] = {{0, 0, 0, ONE, ONE, W_ONE / 2}, {4, 0, 0, 0, 0, W_ONE}, {0, 4, 0, 0, 0, W_ONE}};
        ViewFace face{v, 3, 0, c.flags, nullptr, 0, &material, nullptr, nullptr};
        // The first and last spans carry 0x7000, which would select 0x300. The 0x1410 case passes
        // only if the narrow span is passed over and the first of the two equally wide ones is
        // kept.
        Span narrow{0, 3, 0, 0, 0x7000, 0, &face, nullptr, nullptr};
        Span wide{0, 9, 0, 0, c.widestStep, 1, &face, nullptr, nullptr};
        Span equal{0, 9, 0, 0, 0x7000, 2, &face, nullptr, nullptr};
        narrow.nextOfFace = &wide;
        wide.nextOfFace = &equal;
        face.spanHead = &narrow;
        face.spanTail = &equal;
        uint32_t colour = 0;
        EXPECT_EQ(ViewDrawMask(&face, &info, c.second, &colour), c.mask) << std::hex << c.mask;
        if ((c.mask & 0xF00) == 0x100) {
            // A lit flat face gets the palette index in the low bits, an unlit one gets it shifted
            // up by 16.
            EXPECT_EQ(colour, (c.mask & 0xC0) == 0xC0 ? 42u : 42u << 16);
        }
        if ((c.mask & 0xF00) == 0x200) {
            // Without perspective, ViewDrawMask itself divides u by w in the vertices, 1.0 / 0.5 =
            // 2.0. That is why each case needs freshly built vertices.
            EXPECT_EQ(v[0].u, 2 * ONE);  // divided by w = 0.5
        }
    }
}
}  // namespace
