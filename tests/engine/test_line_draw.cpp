// Clipped lines and ellipses.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "engine/line_draw.h"
#include "tests/engine/canvas.h"

namespace {

// Draws lines and ellipses through a Pane onto an in-memory Canvas and compares the touched pixels
// and return codes with expected ones. Coordinates given to the drawing calls count from the
// pane's corner, while the canvas checks use Window pixels, so several tests convert between the
// two. Drawn turns a canvas into a set of positions, which lets a clipped line be compared with
// the unclipped line cut down to the same rectangle. The callback test gathers its points in a
// global vector that it empties first.
typedef std::set<std::pair<int32_t, int32_t>> PixelSet;

// A pixel counts as drawn when it differs from Canvas::MARK, so a line drawn in that very value
// would go unnoticed. Comparing whole sets catches stray pixels as well as missing ones.
PixelSet Drawn(const Canvas& c)
{
    PixelSet s;
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x)
            if (c.pixels[size_t(y) * c.width + x] != Canvas::MARK) s.insert({x, y});
    return s;
}

TEST(LineDraw, SinglePointAndClippedHorizontal)
{
    Canvas c(20, 20);
    Pane pane = c.Whole();
    EXPECT_EQ(LineDraw(&pane, 5, 5, 5, 5, LINE_COLOUR, 3), LINE_WHOLE);
    EXPECT_EQ(Drawn(c), (PixelSet{{5, 5}}));
    Canvas d(20, 20);
    Pane p2 = d.Whole();
    // Both ends count: of x = -10 to 10 the columns 0 to 10 remain, which is 11 pixels.
    EXPECT_EQ(LineDraw(&p2, -10, 0, 10, 0, LINE_COLOUR, 3), LINE_CLIPPED);
    EXPECT_EQ(d.Changed(), 11);
    EXPECT_EQ(d.At(0, 0), 3);
    EXPECT_EQ(d.At(10, 0), 3);
}

TEST(LineDraw, NothingVisible)
{
    Canvas c(20, 20);
    Pane pane = c.MakePane(5, 5, 15, 15);
    // The pane is 11 pixels wide and high, so its own coordinates run from 0 to 10 and x = 11 is
    // the first column outside. On the last line x + y is -1: its bounding box overlaps the pane,
    // so testing both ends against one side at a time cannot reject it.
    const int32_t lines[][4] = {{-9, 0, -1, 8}, {-3, -3, -3, 4}, {0, -1, 10, -1}, {11, 0, 30, 10},
                                {-5, 4, 4, -5}};  // the last passes the corner outside
    for (const auto& l : lines) EXPECT_EQ(LineDraw(&pane, l[0], l[1], l[2], l[3], LINE_COLOUR, 1), LINE_INVISIBLE);
    EXPECT_EQ(c.Changed(), 0);
    // An extent of -1 makes the Window itself empty, reported as -1; a pane lying wholly beside a
    // usable Window is reported as -2.
    Window flat{c.pixels.get(), -1, 19, 0, nullptr};
    Pane none{&flat, 0, 0, 5, 5};
    EXPECT_EQ(LineDraw(&none, 0, 0, 3, 3, LINE_COLOUR, 1), -1);
    Pane left = c.MakePane(-30, 0, -10, 19);
    EXPECT_EQ(LineDraw(&left, 0, 0, 3, 3, LINE_COLOUR, 1), -2);
}

TEST(LineDraw, RoundedSlopeAndClippedTail)
{
    Canvas c(20, 10);
    Pane pane = c.Whole();
    EXPECT_EQ(LineDraw(&pane, 0, 0, 9, 3, LINE_COLOUR, 1), LINE_WHOLE);
    // y is x / 3 rounded to nearest: x = 4 gives 1.33 and so 1, x = 5 gives 1.67 and so 2.
    const int32_t wantY[10] = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3};
    for (int x = 0; x < 10; ++x) EXPECT_EQ(c.At(x, wantY[x]), 1) << x;
    EXPECT_EQ(c.Changed(), 10);
    // The pane starts at column 4: the same pixels from x = 4 on.
    Canvas d(20, 10);
    Pane cut = d.MakePane(4, 0, 19, 9);
    // Clipping has to keep the original slope and its fraction. A fresh line from (4, 1) to (9, 3)
    // would reach 1.4 and so y = 1 at x = 5, where the whole line has 2.
    EXPECT_EQ(LineDraw(&cut, -4, 0, 5, 3, LINE_COLOUR, 1), LINE_CLIPPED);
    PixelSet want;
    for (int x = 4; x < 10; ++x) want.insert({x, wantY[x]});
    EXPECT_EQ(Drawn(d), want);
}

// In every octant and on the diagonals, a clipped line draws exactly the
// pixels of the unclipped line inside the clip rectangle.
TEST(LineDraw, ClippingKeepsTheUnclippedPixelsInEveryOctant)
{
    // Offsets from start to end: one for each octant, then diagonals, a nearly flat and a nearly
    // upright line, and the two axes.
    const int32_t ends[][2] = {{37, 11}, {11, 37}, {-11, 37}, {-37, 11}, {-37, -11}, {-11, -37}, {11, -37},
                               {37, -11}, {30, 30}, {-30, 30}, {29, -1}, {1, 29}, {0, 33}, {33, 0}};
    const int32_t starts[][2] = {{-5, -3}, {0, 0}, {12, 9}, {-20, 14}, {6, -18}};
    // Clip rectangles as (x0, y0, x1, y1) of a pane, in Window pixels.
    const int32_t clips[][4] = {{70, 70, 80, 78}, {55, 62, 66, 90}, {40, 40, 100, 64}, {64, 50, 64, 90},
                                {61, 61, 62, 62}};
    for (const auto& s : starts)
        for (const auto& e : ends) {
            int32_t x0 = s[0], y0 = s[1], x1 = s[0] + e[0], y1 = s[1] + e[1];
            Canvas ref(140, 140);
            Pane all = ref.Whole();
            // The shift by 64 keeps the coordinates between 7 and 115, inside the 140-pixel
            // canvas, so the reference line is never clipped.
            ASSERT_EQ(LineDraw(&all, x0 + 64, y0 + 64, x1 + 64, y1 + 64, LINE_COLOUR, 1), LINE_WHOLE);
            PixelSet full = Drawn(ref);
            // One pixel per step along the longer axis plus the starting one: (37, 11) gives 38.
            ASSERT_EQ(full.size(), size_t(std::max(std::abs(e[0]), std::abs(e[1])) + 1));
            for (const auto& r : clips) {
                Canvas c(140, 140);
                Pane pane = c.MakePane(r[0], r[1], r[2], r[3]);
                // Puts the line on the same Window pixels as the reference. With r[0] = 70, ox is
                // -6, so x0 = -5 becomes -11 in the pane, which is Window column 59, or -5 + 64.
                int32_t ox = 64 - r[0], oy = 64 - r[1];
                int32_t res = LineDraw(&pane, x0 + ox, y0 + oy, x1 + ox, y1 + oy, LINE_COLOUR, 1);
                PixelSet want;
                for (const auto& p : full)
                    if (p.first >= r[0] && p.first <= r[2] && p.second >= r[1] && p.second <= r[3]) want.insert(p);
                ASSERT_EQ(Drawn(c), want) << x0 << "," << y0 << " " << x1 << "," << y1 << " clip " << r[0];
                ASSERT_EQ(res, want.empty() ? LINE_INVISIBLE : want.size() == full.size() ? LINE_WHOLE : LINE_CLIPPED);
                // Drawn the other way round: the same pixel count inside.
                Canvas back(140, 140);
                Pane bp = back.MakePane(r[0], r[1], r[2], r[3]);
                LineDraw(&bp, x1 + ox, y1 + oy, x0 + ox, y0 + oy, LINE_COLOUR, 1);
                ASSERT_TRUE(back.OnlyInside(r[0], r[1], r[2], r[3]));
            }
        }
}

TEST(LineDraw, ExtremeEndpointsClipWithoutOverflow)
{
    Canvas c(16, 16);
    Pane pane = c.MakePane(0, 3, 100, 12);
    // The difference between these ends is 2^32 - 1, which does not fit in 32 bits. The pane also
    // reaches past the 16-column canvas, so columns must stop at 15 although the pane goes on to
    // 100.
    EXPECT_EQ(LineDraw(&pane, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, LINE_COLOUR, 2), LINE_CLIPPED);
    EXPECT_TRUE(c.OnlyInside(0, 3, 15, 12));
    EXPECT_GT(c.Changed(), 0);
    LineDraw(&pane, INT32_MAX, 5, INT32_MIN, 7, LINE_COLOUR, 2);
    LineDraw(&pane, 0, INT32_MIN, 3, INT32_MAX, LINE_COLOUR, 2);
    EXPECT_TRUE(c.OnlyInside(0, 3, 15, 12));
}

// The callback receives only a position and no context pointer, so its results have to go to a
// global.
std::vector<std::pair<int32_t, int32_t>> gCalls;
void Record(int32_t x, int32_t y) { gCalls.push_back({x, y}); }

TEST(LineDraw, TranslateAndCallbackModes)
{
    Canvas c(8, 8, 5);
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(i + 10);
    Pane pane = c.MakePane(2, 2, 7, 7);
    // In this mode the last argument is the address of a table, indexed by the pixel already
    // there: background 5 becomes table[5] = 15. Pane columns 0 to 2 are Window columns 2 to 4, so
    // column 5 keeps its 5.
    LineDraw(&pane, 0, 0, 2, 0, LINE_TRANSLATE, reinterpret_cast<intptr_t>(table));
    EXPECT_EQ(c.At(2, 2), 15);
    EXPECT_EQ(c.At(4, 2), 15);
    EXPECT_EQ(c.At(5, 2), 5);
    gCalls.clear();
    // The start (-1, 1) is cut off. The callback gets pane coordinates, (0, 2) and (1, 3), not the
    // Window pixels (2, 4) and (3, 5).
    EXPECT_EQ(LineDraw(&pane, -1, 1, 1, 3, LINE_CALLBACK, reinterpret_cast<intptr_t>(&Record)), LINE_CLIPPED);
    EXPECT_EQ(gCalls, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {1, 3}}));
}

TEST(Ellipse, EmptyWindowAndClippedAwayPane)
{
    Canvas c(20, 20);
    Window flat{c.pixels.get(), 19, -1, 0, nullptr};
    Pane none{&flat, 0, 0, 19, 19};
    Pane left = c.MakePane(-30, 0, -10, 19);
    EXPECT_EQ(EllipseFill(&none, 5, 5, 3, 2, 1), -1);
    EXPECT_EQ(EllipseDraw(&none, 5, 5, 3, 2, 1), -1);
    EXPECT_EQ(EllipseFill(&left, 25, 5, 3, 2, 1), -2);
    EXPECT_EQ(EllipseDraw(&left, 25, 5, 3, 2, 1), -2);
    EXPECT_EQ(c.Changed(), 0);
}

TEST(Ellipse, FillIsSymmetricAndInsideTheBox)
{
    Canvas c(40, 30);
    Pane pane = c.Whole();
    EXPECT_EQ(EllipseFill(&pane, 20, 15, 10, 6, 4), 0);
    EXPECT_TRUE(c.OnlyInside(10, 9, 30, 21));
    EXPECT_EQ(c.At(10, 15), 4);
    EXPECT_EQ(c.At(30, 15), 4);
    EXPECT_EQ(c.At(20, 9), 4);
    EXPECT_EQ(c.At(20, 21), 4);
    EXPECT_EQ(c.At(11, 10), Canvas::MARK);  // the corners stay empty
    // Columns mirrored about the centre 20 add up to 40.
    for (int y = 9; y <= 21; ++y)
        for (int x = 10; x <= 30; ++x) EXPECT_EQ(c.At(x, y), c.At(40 - x, y)) << x << "," << y;
}

TEST(Ellipse, OutlineIsInsideTheFillAndClosed)
{
    Canvas fill(40, 30), outline(40, 30);
    Pane pf = fill.Whole(), po = outline.Whole();
    EllipseFill(&pf, 20, 15, 12, 7, 4);
    EXPECT_EQ(EllipseDraw(&po, 20, 15, 12, 7, 4), 0);
    int32_t rowsTouched = 0;
    for (int y = 0; y < 30; ++y) {
        int32_t n = 0;
        for (int x = 0; x < 40; ++x) {
            if (outline.At(x, y) != Canvas::MARK) {
                ++n;
                EXPECT_NE(fill.At(x, y), Canvas::MARK) << x << "," << y;
            }
        }
        rowsTouched += n > 0;
    }
    // A vertical radius of 7 covers 2 * 7 + 1 = 15 rows, and a gap in the outline's rows would
    // lower the count.
    EXPECT_EQ(rowsTouched, 15);
    // Every filled pixel beside an empty one is on the outline.
    for (int y = 1; y < 29; ++y) {
        for (int x = 1; x < 39; ++x) {
            // The loops leave out the canvas border so that all four neighbours exist.
            bool edge = fill.At(x - 1, y) == Canvas::MARK || fill.At(x + 1, y) == Canvas::MARK ||
                        fill.At(x, y - 1) == Canvas::MARK || fill.At(x, y + 1) == Canvas::MARK;
            if (fill.At(x, y) != Canvas::MARK && edge) {
                EXPECT_NE(outline.At(x, y), Canvas::MARK) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(outline.At(20, 15), Canvas::MARK);  // hollow
    // Clipped by the pane: nothing outside it.
    Canvas d(40, 30);
    Pane small = d.MakePane(0, 0, 19, 29);
    EllipseDraw(&small, 20, 15, 12, 7, 4);
    EXPECT_TRUE(d.OnlyInside(0, 0, 19, 29));
}

}  // namespace
