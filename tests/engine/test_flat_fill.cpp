#include <gtest/gtest.h>

#include <vector>

#include "engine/camera.h"
#include "engine/flat_fill.h"
#include "engine/material.h"
#include "engine/screen_prims.h"
#include "engine/span_buffer.h"
#include "engine/view.h"
#include "tests/engine/canvas.h"

namespace {
const int32_t DEEP = 0x50000;  // depth above 4.0

struct FillCanvas : Canvas {
    FillCanvas(int32_t w, int32_t h) : Canvas(w, h) {
        SetScreenTarget(pixels.get(), w, h);
        for (auto& r : ShadeRamp) r = nullptr;  // no palette: every ramp entry is 0
    }
    ~FillCanvas() { SetScreenTarget(nullptr, 0, 0); }
};

std::vector<ViewVertex> Loop(std::initializer_list<std::pair<int32_t, int32_t>> points, int32_t depth) {
    std::vector<ViewVertex> v;
    for (auto& p : points) v.push_back(ViewVertex{p.first, p.second, 0, 0, 0, depth});
    return v;
}

TEST(FlatFill, TriangleFillsHalfSizeLinesWithShadedRightEdge) {
    FillCanvas c(32, 24);
    auto v = Loop({{0, 0}, {40, 40}, {0, 40}}, DEEP);
    FillPolygonHalf(v.data(), 3, 9);
    // Line y: columns 0..y-1 in the colour; the right edge's vertical runs
    // shade column y on lines y-1 and y (ramp entries, 0 without a palette).
    for (int y = 1; y <= 19; ++y) {
        for (int x = 0; x < 32; ++x) {
            int want = Canvas::MARK;
            if (x < y) want = 9;
            if (x == y || (x == y + 1 && y < 19)) want = 0;
            ASSERT_EQ(c.At(x, y), want) << x << "," << y;
        }
    }
    EXPECT_EQ(c.At(0, 0), Canvas::MARK);  // line 0 is never drawn by the line fill
    for (int x = 0; x < 32; ++x) EXPECT_EQ(c.At(x, 20), Canvas::MARK);
}

TEST(FlatFill, NearFacesLeaveTheirLinesAlone) {
    FillCanvas c(32, 24);
    auto v = Loop({{0, 0}, {40, 40}, {0, 40}}, 0x40000);
    FillPolygonHalf(v.data(), 3, 9);
    EXPECT_EQ(c.Changed(), 0);
}

// A diamond whose top vertex is near (depth 4.0) and whose left vertex is
// deep: the upper half stays untouched, yet its edges advance, so the lower
// half is filled at the columns of the lines it lies on.
TEST(FlatFill, NearTopStillAdvancesTheEdges) {
    FillCanvas c(32, 24);
    std::vector<ViewVertex> v = Loop({{20, 0}, {40, 20}, {20, 40}, {0, 20}}, DEEP);
    v[0].w = 0x40000;
    FillPolygonHalf(v.data(), 4, 9);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(c.At(x, y), Canvas::MARK) << x << "," << y;
    // Half-size line y (10..19): left column y - 10, right column 30 - y.
    for (int y = 11; y <= 17; ++y) {
        for (int x = y - 9; x <= 29 - y; ++x) EXPECT_EQ(c.At(x, y), 9) << x << "," << y;
        if (y >= 12) {
            EXPECT_EQ(c.At(y - 12, y), Canvas::MARK) << y;
        }
        EXPECT_EQ(c.At(32 - y, y), Canvas::MARK) << y;
    }
}

TEST(FlatFill, OneLineFacesDrawTheirExtentInTheDegenerateColour) {
    FillCanvas c(32, 24);
    DegenerateRed = 11;
    DegenerateBlue = 12;
    DegenerateGrey = 13;
    auto v = Loop({{4, 10}, {30, 10}, {12, 10}}, DEEP);
    FillPolygonHalf(v.data(), 3, 39);
    for (int x = 0; x < 32; ++x) EXPECT_EQ(c.At(x, 5), (x >= 2 && x <= 15) ? 11 : int(Canvas::MARK)) << x;
    FillDegenerate(v.data(), 3, 6, 68);
    FillDegenerate(v.data(), 3, 7, 1);
    EXPECT_EQ(c.At(2, 6), 12);
    EXPECT_EQ(c.At(2, 7), 13);
    int before = c.Changed();
    auto eight = Loop({{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}, {14, 2}}, DEEP);
    FillDegenerate(eight.data(), 8, 8, 1);
    FillPolygonHalf(eight.data(), 2, 1);
    EXPECT_EQ(c.Changed(), before);
}

TEST(FlatFill, ViewFacesWithoutSpansAreSkipped) {
    std::vector<uint8_t> pixels(32 * 24, Canvas::MARK);
    Window window{pixels.data(), 31, 23, 0, nullptr};
    Pane pane{&window, 0, 0, 31, 23};
    CAMERA camera{};
    camera.pane = &pane;
    MATERIAL material{};
    material.paletteIndex = 9;
    auto v = Loop({{0, 0}, {40, 0}, {40, 40}, {0, 40}}, DEEP);
    ViewFace faces[2] = {};
    for (ViewFace& f : faces) {
        f.vertices = v.data();
        f.vertexCount = 4;
        f.material = &material;
    }
    Span span{};
    faces[1].spanTail = &span;
    VIEW view{};
    view.firstFace = faces;
    view.upCursor = faces + 1;  // only the first face is in the list
    view.camera = &camera;
    FillViewFaces(&view);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 9), 0);
    view.upCursor = faces + 2;
    FillViewFaces(&view);
    EXPECT_GT(std::count(pixels.begin(), pixels.end(), 9), 19 * 18);
    SetScreenTarget(nullptr, 0, 0);
}
}  // namespace
