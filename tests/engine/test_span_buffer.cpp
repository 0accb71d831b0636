/*
 * Inserts small faces into the span buffer and checks which pixels of each line they end up
 * owning. A test first builds a SpanFixture, which sets the pane size and, where given, the pool
 * size; the insert and query calls take no buffer argument and so work on shared state. Faces are
 * inserted one after another, and where two meet the larger w is nearer and wins. The resulting
 * spans are read back per line, or per face once SpanLinkFaces has chained them.
 */
#include <gtest/gtest.h>

#include "engine/span_buffer.h"
#include "tests/engine/face_fixture.h"

namespace {
// Only the order of the two matters to most tests: the larger w is the nearer one. Half of FAR_W
// therefore lies behind both.
const int32_t NEAR_W = 0x20000000;
const int32_t FAR_W = 0x10000000;

TEST(SpanBuffer, FlatTriangleInsertsNothing) {
    SpanFixture f(20, 10);
    TestFace t{{1, 3, 0, 0, 0, NEAR_W}, {9, 3, 0, 0, 0, NEAR_W}, {5, 3, 0, 0, 0, NEAR_W}};
    SpanInsertPolygon(&t.face, SPAN_MODE_OPAQUE);
    EXPECT_EQ(SpanCount(), 0);
    for (int y = 0; y < 10; ++y) EXPECT_EQ(SpanLine(y), nullptr);
}

TEST(SpanBuffer, RectangleGivesOneSpanPerLineIncludingTheBottom) {
    SpanFixture f(20, 10);
    TestFace r = TestFace::Rect(2, 1, 6, 4, NEAR_W);
    SpanInsertPolygon(&r.face, SPAN_MODE_OPAQUE);
    EXPECT_EQ(SpanCount(), 4);
    EXPECT_EQ(SpanLine(0), nullptr);
    for (int y = 1; y <= 4; ++y) {
        auto line = SpanFixture::Line(y);
        ASSERT_EQ(line.size(), 1u) << y;
        EXPECT_EQ(line[0].x0, 2);
        EXPECT_EQ(line[0].x1, 6);
    }
    EXPECT_EQ(SpanLine(5), nullptr);
}

// Opaque overlaps on one line, each a far face [0, 9] and a near face.
struct OverlapCase {
    const char* name;
    int32_t firstX0, firstX1, firstW;
    int32_t secondX0, secondX1, secondW;
    std::vector<std::pair<int32_t, int32_t>> expected;  // spans of line 0
    // Runs parallel to expected, so entry i names the face that owns span i.
    std::vector<int> owner;                             // 0 first, 1 second face
};

class SpanOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(SpanOverlap, KeepsOnlyTheNearerPixels) {
    const OverlapCase& c = GetParam();
    SpanFixture f(20, 2);
    TestFace a = TestFace::Rect(c.firstX0, 0, c.firstX1, 1, c.firstW);
    TestFace b = TestFace::Rect(c.secondX0, 0, c.secondX1, 1, c.secondW);
    SpanInsertPolygon(&a.face, SPAN_MODE_OPAQUE);
    SpanInsertPolygon(&b.face, SPAN_MODE_OPAQUE);
    auto line = SpanFixture::Line(0);
    ASSERT_EQ(line.size(), c.expected.size());
    for (size_t i = 0; i < line.size(); ++i) {
        EXPECT_EQ(line[i].x0, c.expected[i].first) << i;
        EXPECT_EQ(line[i].x1, c.expected[i].second) << i;
        EXPECT_EQ(line[i].face, c.owner[i] ? &b.face : &a.face) << i;
    }
}

// A new face is cut at the ends of the spans already there, and its pieces are not joined again.
// In near_over_left_end the near face [0, 4] meets the old [2, 9] and is stored as [0, 1] and [2,
// 4], while the old span shrinks to [5, 9]. In near_inside_far the old span is split in two. At
// equal depth the older face keeps its pixels, so the newcomer gets only columns 10 to 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpanOverlap,
    ::testing::Values(
        OverlapCase{"near_before_far", 3, 6, NEAR_W, 0, 9, FAR_W, {{0, 2}, {3, 6}, {7, 9}}, {1, 0, 1}},
        OverlapCase{"far_inside_near", 0, 9, NEAR_W, 3, 5, FAR_W, {{0, 9}}, {0}},
        OverlapCase{"near_inside_far", 0, 9, FAR_W, 3, 5, NEAR_W, {{0, 2}, {3, 5}, {6, 9}}, {0, 1, 0}},
        OverlapCase{"equal_depth_keeps_old", 0, 9, FAR_W, 2, 12, FAR_W, {{0, 9}, {10, 12}}, {0, 1}},
        OverlapCase{"near_covers_exactly", 0, 9, FAR_W, 0, 9, NEAR_W, {{0, 9}}, {1}},
        OverlapCase{"near_over_left_end", 2, 9, FAR_W, 0, 4, NEAR_W, {{0, 1}, {2, 4}, {5, 9}}, {1, 1, 0}},
        OverlapCase{"near_over_right_end", 0, 9, FAR_W, 6, 12, NEAR_W, {{0, 5}, {6, 9}, {10, 12}}, {0, 1, 1}},
        OverlapCase{"apart", 0, 3, FAR_W, 6, 9, NEAR_W, {{0, 3}, {6, 9}}, {0, 1}}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

TEST(SpanBuffer, SplitKeepsTheDepthsOfTheOldSpan) {
    SpanFixture f(20, 2);
    // Far face with w rising 0x100 per pixel across [0, 10].
    TestFace a{{0, 0, 0, 0, 0, FAR_W}, {10, 0, 0, 0, 0, FAR_W + 0xA00}, {10, 1, 0, 0, 0, FAR_W + 0xA00},
               {0, 1, 0, 0, 0, FAR_W}};
    TestFace b = TestFace::Rect(3, 0, 5, 1, NEAR_W);
    SpanInsertPolygon(&a.face, SPAN_MODE_OPAQUE);
    SpanInsertPolygon(&b.face, SPAN_MODE_OPAQUE);
    auto line = SpanFixture::Line(0);
    ASSERT_EQ(line.size(), 3u);
    // The old face is left with [0, 2] and [6, 10]. Each new end must take the depth of its own
    // column: column 2 gives 0x200 above FAR_W and column 6 gives 0x600.
    EXPECT_EQ(line[0].w0, FAR_W);
    EXPECT_EQ(line[0].w1, FAR_W + 0x200);
    EXPECT_EQ(line[2].w0, FAR_W + 0x600);
    EXPECT_EQ(line[2].w1, FAR_W + 0xA00);
}

TEST(SpanBuffer, SlopedDepthIsDecidedAtThePieceMiddle) {
    // The old span runs from w 0x10000000 to 0x30000000 over [0, 10]; a flat
    // piece at 0x18000000 lies between its ends. Over [0, 4] the old span is
    // farther at column 2 (visible); over [6, 10] nearer at column 8 (hidden).
    for (int side = 0; side < 2; ++side) {
        SpanFixture f(20, 2);
        TestFace a{{0, 0, 0, 0, 0, 0x10000000}, {10, 0, 0, 0, 0, 0x30000000}, {10, 1, 0, 0, 0, 0x30000000},
                   {0, 1, 0, 0, 0, 0x10000000}};
        // The old depth is about 0x16666666 at column 2 and 0x29999999 at column 8. At column 4 it
        // is already about 0x1CCCCCCC, nearer than the new piece, yet [0, 4] is still taken whole
        // because its middle decides.
        TestFace b = side == 0 ? TestFace::Rect(0, 0, 4, 1, 0x18000000) : TestFace::Rect(6, 0, 10, 1, 0x18000000);
        SpanInsertPolygon(&a.face, SPAN_MODE_OPAQUE);
        SpanInsertPolygon(&b.face, SPAN_MODE_OPAQUE);
        auto line = SpanFixture::Line(0);
        if (side == 0) {
            // The new face takes [0, 4] and the old one keeps the rest.
            ASSERT_EQ(line.size(), 2u);
            EXPECT_EQ(line[0].face, &b.face);
        } else {
            ASSERT_EQ(line.size(), 1u);
            EXPECT_EQ(line[0].face, &a.face);
        }
    }
}

TEST(SpanBuffer, TransparentNearerStandsBesideTheOpaqueSpan) {
    SpanFixture f(20, 2);
    TestFace opaque = TestFace::Rect(0, 0, 9, 1, FAR_W);
    TestFace glass = TestFace::Rect(3, 0, 5, 1, NEAR_W);
    TestFace hidden = TestFace::Rect(6, 0, 8, 1, FAR_W / 2);
    SpanInsertPolygon(&opaque.face, SPAN_MODE_OPAQUE);
    // The opaque face goes in first so that the others can be tested against it. hidden has the
    // smaller w, lies behind it and leaves no span.
    SpanInsertPolygon(&hidden.face, SPAN_MODE_BESIDE);
    SpanInsertPolygon(&glass.face, SPAN_MODE_BESIDE);
    auto line = SpanFixture::Line(0);
    // The opaque span is not cut, so the two spans overlap in columns 3 to 5; this differs from
    // SPAN_MODE_OPAQUE, which would have split it.
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[0].face, &opaque.face);
    EXPECT_EQ(line[0].x0, 0);
    EXPECT_EQ(line[0].x1, 9);
    EXPECT_EQ(line[1].face, &glass.face);
    EXPECT_EQ(line[1].x0, 3);
    EXPECT_EQ(line[1].x1, 5);
}

TEST(SpanBuffer, TransparentPartsOutsideTheOpaqueSpanAreKept) {
    SpanFixture f(20, 2);
    TestFace opaque = TestFace::Rect(4, 0, 6, 1, NEAR_W);
    TestFace glass = TestFace::Rect(2, 0, 9, 1, FAR_W);
    SpanInsertPolygon(&opaque.face, SPAN_MODE_OPAQUE);
    SpanInsertPolygon(&glass.face, SPAN_MODE_BESIDE);
    auto line = SpanFixture::Line(0);
    // Columns 4 to 6 of the glass are behind the opaque face and dropped; [2, 3] and [7, 9] have
    // nothing in front of them.
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[0].x0, 2);
    EXPECT_EQ(line[0].x1, 3);
    EXPECT_EQ(line[1].face, &opaque.face);
    EXPECT_EQ(line[2].x0, 7);
    EXPECT_EQ(line[2].x1, 9);
}

TEST(SpanBuffer, PoolExhaustionStopsStoringButCounts) {
    // The pool holds 2 spans while the rectangle needs 4, so the count tells how many were wanted
    // and not how many were stored.
    SpanFixture f(20, 10, 2);
    TestFace r = TestFace::Rect(2, 1, 6, 4, NEAR_W);
    SpanInsertPolygon(&r.face, SPAN_MODE_OPAQUE);
    EXPECT_EQ(SpanCount(), 4);
    EXPECT_NE(SpanLine(1), nullptr);
    EXPECT_NE(SpanLine(2), nullptr);
    EXPECT_EQ(SpanLine(3), nullptr);
    EXPECT_EQ(SpanLine(4), nullptr);
    // A split needing two more spans changes nothing once the pool is out.
    TestFace inner = TestFace::Rect(3, 1, 4, 2, 0x30000000);
    SpanInsertPolygon(&inner.face, SPAN_MODE_OPAQUE);
    EXPECT_EQ(SpanFixture::Line(1).size(), 1u);
    EXPECT_TRUE(f.GuardIntact());
}

TEST(SpanBuffer, ClampsToThePane) {
    SpanFixture f(10, 5);
    // Reaches above line 0, left of column 0, right of the pane and below it.
    TestFace r{{-3, -2, 0, 0, 0, 0x100000}, {12, -2, 0, 0, 0, 0x100F00}, {12, 8, 0, 0, 0, 0x100F00},
               {-3, 8, 0, 0, 0, 0x100000}};
    SpanInsertPolygon(&r.face, SPAN_MODE_OPAQUE);
    EXPECT_EQ(SpanCount(), 5);
    for (int y = 0; y < 5; ++y) {
        auto line = SpanFixture::Line(y);
        ASSERT_EQ(line.size(), 1u);
        EXPECT_EQ(line[0].x0, 0);
        EXPECT_EQ(line[0].x1, 9);
        // 0x100 per pixel from x = -3: the clamped ends keep their depths.
        EXPECT_EQ(line[0].w0, 0x100300);
        EXPECT_EQ(line[0].w1, 0x100C00);
    }
    EXPECT_EQ(SpanPick(5, 4)->face, &r.face);
    EXPECT_EQ(SpanPick(5, 5), nullptr);
}

TEST(SpanBuffer, LinkFacesOrdersByLineThenX) {
    SpanFixture f(20, 4);
    TestFace back = TestFace::Rect(0, 0, 9, 3, FAR_W);
    TestFace front = TestFace::Rect(3, 1, 5, 2, NEAR_W);
    SpanInsertPolygon(&front.face, SPAN_MODE_OPAQUE);
    SpanInsertPolygon(&back.face, SPAN_MODE_OPAQUE);
    // Linking comes after the last insert, because inserting can still split or replace spans.
    SpanLinkFaces();
    std::vector<std::pair<int, int>> got;
    for (Span* s = back.face.spanHead; s; s = s->nextOfFace) got.push_back({s->line, s->x0});
    std::vector<std::pair<int, int>> want = {{0, 0}, {1, 0}, {1, 6}, {2, 0}, {2, 6}, {3, 0}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(back.face.spanTail->line, 3);
    EXPECT_EQ(front.face.spanHead->line, 1);
    EXPECT_EQ(front.face.spanTail->line, 2);
}

TEST(SpanBuffer, TriangleEdgesFollowTheHalfPixelBias) {
    SpanFixture f(20, 6);
    // Top (0, 0); left edge to (0, 4), right edge to (4, 4): x = 0.5 + y.
    TestFace t{{0, 0, 0, 0, 0, NEAR_W}, {4, 4, 0, 0, 0, NEAR_W}, {0, 4, 0, 0, 0, NEAR_W}};
    SpanInsertPolygon(&t.face, SPAN_MODE_OPAQUE);
    for (int y = 0; y <= 4; ++y) {
        auto line = SpanFixture::Line(y);
        ASSERT_EQ(line.size(), 1u);
        EXPECT_EQ(line[0].x0, 0);
        EXPECT_EQ(line[0].x1, y);
    }
}
}  // namespace
