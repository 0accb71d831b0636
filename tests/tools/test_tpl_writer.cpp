// The template writer refuses models it cannot write soundly, and what it
// writes passes the loader's check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/byte_read.h"
#include "engine/tpl.h"
#include "engine/tpl_check.h"
#include "tests/tools/tpl_fixture.h"

namespace {
// Each row breaks one thing in a copy of OneQuad, which has one material, one face and four
// vertices. Index 1 for the material and index 4 for the vertex are therefore the first values
// past the end.
TEST(TplWriter, UnsoundModelsAreRefused) {
    const std::vector<std::pair<const char*, std::function<void(ModelDescription*)>>> table = {
        {"no materials", [](ModelDescription* m) { m->materials.clear(); }},
        {"material name too long", [](ModelDescription* m) { m->materials[0] = std::string(96, 'x'); }},
        {"octree name too long", [](ModelDescription* m) { m->octreeName = "template\\floor.oct"; }},
        {"face material out of range", [](ModelDescription* m) { m->faces[0].material = 1; }},
        {"corner vertex out of range", [](ModelDescription* m) { m->faces[0].loop[2].vertex = 4; }},
        {"two corners", [](ModelDescription* m) { m->faces[0].loop.resize(2); }},
        {"not flat", [](ModelDescription* m) { m->vertices[2].z = 0.5; }},
        // A dart: the corner pulled in past the diagonal turns the other way.
        {"not convex", [](ModelDescription* m) { m->vertices[2] = {0, 0.5, 0}; }},
        // Every corner of a five-pointed star turns the same way, twice round.
        {"star", [](ModelDescription* m) {
             m->vertices.clear();
             m->faces[0].loop.clear();
             for (int i = 0; i < 5; ++i) {
                 // Each step is 2/5 of a turn, 144 degrees, so five steps add up to 720. A check
                 // of the turn's sign at each corner would accept this loop; the total turning
                 // gives it away.
                 double a = 6.283185307179586 * 2 * i / 5;
                 // The minus sign makes the points run clockwise seen from +z, the same sense as
                 // the loop of OneQuad.
                 m->vertices.push_back({std::cos(a), -std::sin(a), 0});
                 m->faces[0].loop.push_back({i, 0, 0});
             }
         }},
        {"repeated corner", [](ModelDescription* m) { m->faces[0].loop[1].vertex = 0; }},
        {"degenerate", [](ModelDescription* m) {
             // The indices stay valid and the points trivially lie in one plane, but the face has
             // no area and so no normal.
             for (ModelPoint& p : m->vertices) p = {1, 1, 1};
         }},
        {"camera-facing with three corners", [](ModelDescription* m) {
             m->cameraFacing = true;
             // Corners 0, 1 and 2 still form a flat, convex triangle, so the refusal has to come
             // from the camera-facing flag.
             m->faces[0].loop.pop_back();
         }},
        {"too many corners", [](ModelDescription* m) {
             m->vertices.clear();
             m->faces[0].loop.clear();
             // The polygon is regular and convex, so only its corner count is wrong; the same
             // shape with one corner fewer is accepted in ConvexLoopsAreWritten.
             for (int i = 0; i < TPL_MAX_FACE_CORNERS + 1; ++i) {
                 double a = 6.283185307179586 * i / (TPL_MAX_FACE_CORNERS + 1);
                 m->vertices.push_back({std::cos(a), -std::sin(a), 0});
                 m->faces[0].loop.push_back({i, 0, 0});
             }
         }},
    };
    // Model and error text are made afresh for each row, so neither an earlier change nor an old
    // message can make a later row pass.
    for (const auto& [what, change] : table) {
        ModelDescription model = OneQuad();
        change(&model);
        std::string error;
        EXPECT_TRUE(BuildTpl(model, &error).empty()) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}

// Convex loops of either turning sense are written, with a corner that
// lies straight on an edge and with as many corners as a face may have.
TEST(TplWriter, ConvexLoopsAreWritten) {
    const std::vector<std::pair<const char*, std::function<void(ModelDescription*)>>> table = {
        {"quad", [](ModelDescription*) {}},
        {"the other way round",
         [](ModelDescription* m) { std::reverse(m->faces[0].loop.begin(), m->faces[0].loop.end()); }},
        {"straight corner", [](ModelDescription* m) {
             // Vertex 4 is the midpoint of vertices 0 and 1. Inserted at position 1 the loop reads
             // 0, 4, 1, 2, 3, and the turn at vertex 4 is zero, which the convexity check must
             // tolerate.
             m->vertices.push_back({0, 1, 0});
             m->faces[0].loop.insert(m->faces[0].loop.begin() + 1, {4, 0.5, 0});
         }},
        {"most corners", [](ModelDescription* m) {
             m->vertices.clear();
             m->faces[0].loop.clear();
             for (int i = 0; i < TPL_MAX_FACE_CORNERS; ++i) {
                 // Dividing by the corner count stops the last point one step short of a full
                 // turn, so it does not repeat the first.
                 double a = 6.283185307179586 * i / TPL_MAX_FACE_CORNERS;
                 m->vertices.push_back({std::cos(a), -std::sin(a), 0});
                 m->faces[0].loop.push_back({i, 0, 0});
             }
         }},
    };
    for (const auto& [what, change] : table) {
        ModelDescription model = OneQuad();
        change(&model);
        std::string error;
        EXPECT_FALSE(BuildTpl(model, &error).empty()) << what << ": " << error;
    }
}

TEST(TplWriter, EdgesAreSharedAndWalkedBothWays) {
    std::string error;
    Bytes box = BuildTpl(PartedBox(), &error);
    ASSERT_FALSE(box.empty()) << error;
    // A null result means the loader's check found no fault.
    EXPECT_EQ(TPL_check_image(box.data(), static_cast<uint32_t>(box.size())), nullptr);
    EXPECT_EQ(ReadLe32(box.data() + TPL_AT_VERTEX_COUNT), 8u);
    EXPECT_EQ(ReadLe32(box.data() + TPL_AT_EDGE_COUNT), 12u);   // each shared by two faces
    // Six faces of four corners each; corners are stored per face, not shared as vertices and
    // edges are.
    EXPECT_EQ(ReadLe32(box.data() + TPL_AT_CORNER_COUNT), 24u);
    EXPECT_EQ(ReadLe32(box.data() + TPL_AT_NORMAL_COUNT), 6u);
    uint32_t reversed = 0;
    // The header field holds an offset from the start of the image, to a table with one 32-bit
    // value per corner.
    uint32_t table = ReadLe32(box.data() + TPL_AT_CORNER_REVERSED);
    for (uint32_t c = 0; c < 24; ++c) reversed += ReadLe32(box.data() + table + 4 * c) != 0;
    EXPECT_EQ(reversed, 12u);  // every edge is walked once each way by a closed solid
}

TEST(TplWriter, TheSphereHoldsEveryVertex) {
    std::string error;
    ModelDescription model = PartedBox();
    Bytes box = BuildTpl(model, &error);
    const uint8_t* b = box.data();
    // The sphere is stored in 16.16 fixed point. The cast to int32_t comes before the division so
    // that negative coordinates keep their sign.
    double cx = int32_t(ReadLe32(b + TPL_AT_SPHERE)) / 65536.0, cy = int32_t(ReadLe32(b + TPL_AT_SPHERE + 4)) / 65536.0,
           cz = int32_t(ReadLe32(b + TPL_AT_SPHERE + 8)) / 65536.0;
    double r = int32_t(ReadLe32(b + TPL_AT_SPHERE_RADIUS)) / 65536.0;
    for (const ModelPoint& p : model.vertices) {
        double d = std::sqrt((p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) + (p.z - cz) * (p.z - cz));
        // There is no tolerance here, so the stored radius must not be rounded below the true
        // distance. With the centre at the origin, the square root of 14 is about 245213.26 /
        // 65536, and 245213 would already be too small.
        EXPECT_LE(d, r);
    }
    // The box corners lie at 2, 1 and 3 from the centre along the axes. The tolerance is about six
    // fixed-point steps, which leaves room for rounding up but not for a loose sphere.
    EXPECT_NEAR(r, std::sqrt(4 + 1 + 9), 1e-4);
    EXPECT_EQ(ReadLe32(b + TPL_AT_PART_COUNT), 2u);
}
}  // namespace
