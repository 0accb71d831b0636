// Pane clipping, pixels, fills, copies, scrolling and the other raster
// library operations.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/colour_scan.h"
#include "engine/raster.h"
#include "engine/raster_driver.h"
#include "engine/raster_math.h"
#include "tests/engine/canvas.h"

namespace {

// The pane records are well formed or merely misplaced, so each refusal must come from clipping
// the pane to its Window, which has to happen before any pixel is addressed.
TEST(RasterClip, EmptyWindowAndPaneOffTheWindow)
{
    Canvas c(8, 8);
    // A last column of -1 means a Window with no columns, and noHeight has no rows in the same
    // way. Both still carry a real pixel pointer, so only the size can cause the refusal.
    Window noWidth{c.pixels.get(), -1, 7, 0, nullptr};
    Window noHeight{c.pixels.get(), 7, -1, 0, nullptr};
    for (Window* w : {&noWidth, &noHeight}) {
        Pane p{w, 0, 0, 5, 5};
        EXPECT_EQ(PixelWrite(&p, 0, 0, 1), RASTER_NO_WINDOW);
        EXPECT_EQ(PixelRead(&p, 0, 0), RASTER_NO_WINDOW);
        EXPECT_EQ(PaneFill(&p, 1), RASTER_NO_WINDOW);
        EXPECT_EQ(RectFillCheckered(&p, 0, 0, 3, 3, 1), RASTER_NO_WINDOW);
        EXPECT_EQ(ColourScan(&p, nullptr), RASTER_NO_WINDOW);
        EXPECT_EQ(PaneScroll(&p, 1, 1, 0, 0), RASTER_NO_WINDOW);
    }
    // The first four panes lie wholly past one edge of the Window, whose last column and row are
    // 7. The fifth has its left edge 5 right of its right edge 2, so its clip is empty too.
    const int32_t away[][4] = {{-20, 0, -1, 7}, {8, 0, 20, 7}, {0, -9, 7, -1}, {0, 8, 7, 9}, {5, 0, 2, 7}};
    for (const auto& a : away) {
        Pane p = c.MakePane(a[0], a[1], a[2], a[3]);
        EXPECT_EQ(PixelWrite(&p, 0, 0, 1), RASTER_CLIPPED_AWAY);
        EXPECT_EQ(PaneFill(&p, 1), RASTER_CLIPPED_AWAY);
        EXPECT_EQ(ColourScan(&p, nullptr), RASTER_CLIPPED_AWAY);
    }
    EXPECT_EQ(c.Changed(), 0);
}

// The copy takes the common results of whichever pane cannot be drawn on,
// and touches neither Window then.
TEST(PaneCopy, EmptyWindowOrClippedAwayPaneOnEitherSide)
{
    Canvas a(8, 8), b(8, 8);
    Window noWidth{a.pixels.get(), -1, 7, 0, nullptr};
    // flat points into a's pixels, so the Changed check on a would catch a write made through it.
    Pane flat{&noWidth, 0, 0, 5, 5};
    Pane whole = b.Whole();
    Pane away = b.MakePane(-20, 0, -1, 7);
    EXPECT_EQ(PaneCopyOrFill(&flat, 0, 0, &whole, 0, 0, PANE_COPY), RASTER_NO_WINDOW);
    // 9 is a colour to fill with in place of PANE_COPY, so the bad pane is tried as the source of
    // a copy and as the destination of a fill.
    EXPECT_EQ(PaneCopyOrFill(&whole, 0, 0, &flat, 0, 0, 9), RASTER_NO_WINDOW);
    EXPECT_EQ(PaneCopyOrFill(&away, 0, 0, &whole, 0, 0, PANE_COPY), RASTER_CLIPPED_AWAY);
    EXPECT_EQ(PaneCopyOrFill(&whole, 0, 0, &away, 0, 0, 9), RASTER_CLIPPED_AWAY);
    EXPECT_EQ(a.Changed(), 0);
    EXPECT_EQ(b.Changed(), 0);
}

TEST(Pixels, WriteReturnsTheOldValueAndClips)
{
    Canvas c(8, 8);
    Pane p = c.Whole();
    EXPECT_EQ(PixelWrite(&p, 2, 3, 9), Canvas::MARK);
    EXPECT_EQ(PixelWrite(&p, 2, 3, 10), 9);
    EXPECT_EQ(PixelRead(&p, 2, 3), 10);
    EXPECT_EQ(PixelWrite(&p, -1, 0, 1), RASTER_OUTSIDE);
    EXPECT_EQ(PixelRead(&p, 8, 0), RASTER_OUTSIDE);
    // A pane whose corner is left of the Window.
    Pane off = c.MakePane(-5, 0, 7, 7);
    // Pane column 3 is Window column -5 + 3 = -2, which is outside although it lies in the pane;
    // column 5 lands on Window column 0.
    EXPECT_EQ(PixelWrite(&off, 3, 0, 1), RASTER_OUTSIDE);
    EXPECT_EQ(PixelWrite(&off, 5, 0, 4), Canvas::MARK);
    EXPECT_EQ(c.At(0, 0), 4);
    // The pixel written twice counts once, which leaves (2, 3) and (0, 0).
    EXPECT_EQ(c.Changed(), 2);
}

TEST(Fills, PaneFillClampsToTheWindow)
{
    Canvas c(8, 6);
    Pane big = c.MakePane(-3, -3, 20, 20);
    EXPECT_EQ(PaneFill(&big, 1), 0);
    for (int i = 0; i < 48; ++i) EXPECT_EQ(c.pixels[i], 1);
    Canvas d(8, 6);
    Pane part = d.MakePane(2, 1, 4, 3);
    PaneFill(&part, 2);
    // Both corners belong to the pane: columns 2..4 by rows 1..3 are 9 pixels.
    EXPECT_EQ(d.Changed(), 9);
    EXPECT_TRUE(d.OnlyInside(2, 1, 4, 3));
}

TEST(Fills, CheckeredPatternShiftsPerRowAndKeepsItsPhaseWhenClipped)
{
    Canvas c(8, 4);
    Pane p = c.Whole();
    EXPECT_EQ(RectFillCheckered(&p, 5, 3, 1, 0, 7), 0);  // corners in any order
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // The pattern is anchored at the left edge of the ordered rectangle and moves one
            // column per row: row 0 sets columns 1, 3, 5 and row 1 sets 2, 4.
            bool want = x >= 1 && x <= 5 && ((x - 1 + y) % 2 == 0);
            EXPECT_EQ(c.At(x, y), want ? 7 : Canvas::MARK) << x << "," << y;
        }
    Canvas d(8, 4);
    Pane q = d.MakePane(2, 0, 7, 3);
    // This is the same rectangle in Window columns as above, 1..5, with column 1 cut off by the
    // pane. If the phase were taken from the clipped edge, row 0 would set columns 2 and 4 instead
    // of 3 and 5.
    RectFillCheckered(&q, -1, 0, 3, 3, 7);  // starts at Window column 1, left of the pane
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(d.At(x, y), x >= 2 && c.At(x, y) == 7 ? 7 : Canvas::MARK) << x;
}

// A canvas whose pixel (x, y) is x + 10 y.
Canvas Numbered(int32_t w, int32_t h)
{
    // Values stay distinct while w is at most 10 and the largest fits in a byte; the 10 x 10
    // canvas ends at 99. A wrong pixel therefore tells where it was read from.
    Canvas c(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) c.At(x, y) = uint8_t(x + 10 * y);
    return c;
}

TEST(PaneCopy, CopiesTheOverlapOrFillsIt)
{
    Canvas src = Numbered(6, 6), dst(8, 8);
    Pane s = src.MakePane(1, 1, 4, 4), d = dst.MakePane(0, 0, 5, 5);
    EXPECT_EQ(PaneCopyOrFill(&s, 0, 0, &d, 3, 2, PANE_COPY), 0);
    // 4 x 4 source, only 3 x 4 fits right of column 3 of a 6-wide pane.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.At(3 + x, 2 + y), (1 + x) + 10 * (1 + y));
    // The Window has room in columns 6 and 7, so a count of 12 shows that the copy stops at the
    // pane's edge, not at the Window's.
    EXPECT_EQ(dst.Changed(), 12);
    Canvas fillDst(8, 8);
    Pane f = fillDst.MakePane(0, 0, 5, 5);
    PaneCopyOrFill(&s, 0, 0, &f, 3, 2, 200);
    EXPECT_EQ(fillDst.Changed(), 12);
    EXPECT_EQ(fillDst.At(5, 5), 200);
}

TEST(PaneCopy, OverlappingAreasOfOneWindowCopyCorrectly)
{
    for (int dir = 0; dir < 4; ++dir) {
        // The shifts go right-down, left-up, right-up and left-down. Source and destination
        // overlap in each, so a fixed copying order would read pixels that it had already
        // overwritten in some of them.
        const int dx[4] = {2, -2, 1, -1}, dy[4] = {1, -1, -2, 2};
        Canvas c = Numbered(10, 10), ref = Numbered(10, 10);
        Pane all = c.Whole();
        PaneCopyOrFill(&all, 3, 3, &all, 3 + dx[dir], 3 + dy[dir], PANE_COPY);
        // Reference: the 7 x 7 block from (3, 3) as it was before the copy,
        // clipped to the Window at its new place.
        for (int y = 3; y < 10; ++y)
            for (int x = 3; x < 10; ++x) {
                int tx = x + dx[dir], ty = y + dy[dir];
                // Targets beyond the Window were clipped and have nothing to compare. With shift
                // (2, 1), source columns 8 and 9 would land on 10 and 11.
                if (tx < 0 || tx > 9 || ty < 0 || ty > 9) continue;
                ASSERT_EQ(c.At(tx, ty), ref.At(x, y)) << dir << " " << x << "," << y;
            }
    }
}

TEST(PaneScroll, ShiftsAndFillsTheUncoveredPart)
{
    Canvas c = Numbered(6, 5);
    Pane p = c.MakePane(1, 1, 4, 3);  // 4 x 3
    // The pane starts as 11..14, 21..24, 31..34. Moving right by one and up by one puts 21, 22, 23
    // in its top row from column 1, and leaves the left column and the bottom row to the fill
    // colour 99.
    EXPECT_EQ(PaneScroll(&p, 1, -1, 0, 99), 0);
    const uint8_t want[3][4] = {{99, 21, 22, 23}, {99, 31, 32, 33}, {99, 99, 99, 99}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(c.At(1 + x, 1 + y), want[y][x]) << x << "," << y;
    EXPECT_EQ(c.At(0, 0), 0);  // outside the pane untouched
    EXPECT_EQ(c.At(5, 4), 45);
    Canvas d = Numbered(6, 5);
    Pane q = d.MakePane(1, 1, 4, 3);
    // A shift of -4 equals the pane's width, so no old pixel remains in it.
    PaneScroll(&q, -4, 0, 0, 7);  // not smaller than the pane: all filled
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 4; ++x) EXPECT_EQ(d.At(x, y), 7);
}

TEST(PaneScroll, WrapsThroughTheScratchWindow)
{
    Canvas c = Numbered(6, 5), scratch(4, 3), small(3, 3);
    Pane p = c.MakePane(1, 1, 4, 3);
    // With PANE_SCROLL_WRAP the last argument carries a Window pointer instead of a colour. The 3
    // x 3 Window is too narrow for a 4 x 3 pane and is refused. The check below still finds the
    // original numbering, so the refused call must not have moved anything.
    EXPECT_EQ(PaneScroll(&p, 5, 2, PANE_SCROLL_WRAP, reinterpret_cast<intptr_t>(&small.window)), RASTER_NO_WINDOW);
    EXPECT_EQ(PaneScroll(&p, 5, 2, PANE_SCROLL_WRAP, reinterpret_cast<intptr_t>(&scratch.window)), 0);
    // Shift (1, 2) modulo (4, 3): pane pixel (x, y) came from ((x - 1) mod 4, (y - 2) mod 3).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // Adding 3 and 1 equals subtracting 1 modulo 4 and 2 modulo 3, and avoids the negative
            // result that % gives for a negative operand. Pane pixel (0, 0) comes from (3, 1), so
            // it holds 24.
            int fx = (x + 3) % 4, fy = (y + 1) % 3;
            EXPECT_EQ(c.At(1 + x, 1 + y), (1 + fx) + 10 * (1 + fy)) << x << "," << y;
        }
}

TEST(ColourScan, ListsEachColourOnceInTheClip)
{
    Canvas c(6, 4, 3);
    c.At(1, 1) = 200;
    c.At(2, 1) = 200;
    c.At(5, 3) = 9;  // outside the pane below
    Pane p = c.MakePane(0, 0, 4, 2);
    // One entry for each possible 8-bit colour is the most the scan can list.
    uint8_t list[256];
    EXPECT_EQ(ColourScan(&p, list), 2);
    EXPECT_EQ(list[0], 3);
    EXPECT_EQ(list[1], 200);
    Pane all = c.Whole();
    // A null list asks for the count alone; the whole Window adds colour 9 to 3 and 200.
    EXPECT_EQ(ColourScan(&all, nullptr), 3);
}

TEST(PaneDissolve, VisitsEveryPixelOnceInSteps)
{
    Canvas src = Numbered(10, 7), dst(12, 9);
    Pane s = src.Whole(), d = dst.MakePane(1, 1, 10, 7);
    uint32_t state = 0;
    int calls = 0;
    int32_t lastChanged = 0;
    // State 0 starts the dissolve, and each returned state has to be passed to the next call. The
    // limit of 1000 ends the test if the finished value never comes back.
    while (state != PANE_DISSOLVE_DONE && calls < 1000) {
        state = PaneDissolve(&s, &d, 7, state);
        ++calls;
        int32_t changed = dst.Changed();
        if (state != PANE_DISSOLVE_DONE) {
            // Exactly 7 newly changed pixels per call means that a step neither repeats a pixel
            // nor spends part of its quota on positions outside the area.
            EXPECT_EQ(changed - lastChanged, 7);
        }
        lastChanged = changed;
    }
    EXPECT_EQ(state, PANE_DISSOLVE_DONE);
    // The tenth call both copies the last 7 pixels and reports the end, so no extra empty call is
    // needed.
    EXPECT_EQ(calls, 10);  // 70 pixels, 7 per call
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(dst.At(1 + x, 1 + y), src.At(x, y));
    EXPECT_TRUE(dst.OnlyInside(1, 1, 10, 7));
}

TEST(PaneDissolve, TapMasksGiveFullPeriods)
{
    for (int32_t bits = 2; bits <= 20; ++bits) {
        // A shift register of this many bits must pass through every non-zero value before it
        // returns to 1, or the dissolve would miss pixels. For 2 bits and mask 3 the values run 1,
        // 3, 2, 1, which is 3 steps. Zero is left out because it only leads to itself.
        uint32_t mask = DissolveTapMask(bits), s = 1, n = 0;
        do {
            s = (s >> 1) ^ ((s & 1) ? mask : 0);
            ++n;
        } while (s != 1 && n <= (1u << bits));
        EXPECT_EQ(n, (1u << bits) - 1) << bits;
    }
}

TEST(RasterMath, CosSinTableAndQuadrants)
{
    // Entries are cosines in 16.16 fixed point, one per tenth of a degree, so index 900 is 90
    // degrees and 65536 is 1.0.
    EXPECT_EQ(CosTableTenths[0], 65536);
    EXPECT_EQ(CosTableTenths[900], 0);
    EXPECT_EQ(CosTableTenths[450], 46341);
    EXPECT_EQ(CosTableTenths[600], 32768);
    struct Case {
        int32_t angle, cosine, sine;
    };
    // Angles outside the first quadrant must be reduced and given the right signs. -36300 is ten
    // full turns back and another 30 degrees, so it equals 3300.
    const Case cases[] = {{0, 65536, 0},       {900, 0, 65536},      {1800, -65536, 0},   {2700, 0, -65536},
                          {3600, 65536, 0},    {-900, 0, -65536},    {4500, 0, 65536},    {300, 56756, 32768},
                          {1500, -56756, 32768}, {2100, -56756, -32768}, {3300, 56756, -32768}, {-36300, 56756, -32768}};
    for (const Case& c : cases) {
        int32_t co, si;
        CosSin(c.angle, &co, &si);
        EXPECT_EQ(co, c.cosine) << c.angle;
        EXPECT_EQ(si, c.sine) << c.angle;
    }
}

TEST(RasterMath, EveryCosineEntryIsTheRoundedCosine)
{
    // No entry lies within 1/1000 of a rounding boundary, so double
    // precision decides every one.
    const double pi = std::acos(-1.0);
    // An index of 1800 would be half a turn, hence pi * i / 1800.
    for (int32_t i = 0; i < COS_TABLE_TENTHS; ++i)
        ASSERT_EQ(CosTableTenths[i], int32_t(std::llround(std::cos(pi * i / 1800.0) * 65536.0))) << i;
}

TEST(RasterMath, RotateScalePointAndFixedMulTo)
{
    int32_t out = 0;
    // 3.0 times 0.5 is 1.5. The raw product 0x180000000 needs more than 32 bits before it is
    // shifted back.
    FixedMulTo(3 << 16, 0x8000, &out);
    EXPECT_EQ(out, 0x18000);
    RasterPoint centre{100, 50}, p{110, 50}, r;
    // The offset (10, 0) becomes (0, 10), so a positive quarter turn takes +x towards +y.
    RotateScalePoint(&r, &p, &centre, 900, 0x10000, 0x10000);
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 60);
    RotateScalePoint(&r, &p, &centre, 0, 0x20000, 0x10000);
    EXPECT_EQ(r.x, 120);
    EXPECT_EQ(r.y, 50);
    RasterPoint q{100, 54};
    // The offset (0, 4) is halved to (0, 2) and turned to (0, -2), which gives y = 48.
    RotateScalePoint(&r, &q, &centre, 1800, 0x10000, 0x8000);  // y halved, then turned half round
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 48);
}

// A driver whose palette starts at 0 and that records the fade.
uint8_t gDriverPalette[256][3];
// The counters are globals because the driver's hooks are plain functions without a context
// argument.
int gWaits, gSets;
const char* TestName() { return "TEST.DRV"; }
void TestWait() { ++gWaits; }
void TestRead(int32_t i, uint8_t* rgb)
{
    for (int k = 0; k < 3; ++k) rgb[k] = gDriverPalette[i][k];
}
void TestSet(int32_t i, const uint8_t* rgb)
{
    ++gSets;
    for (int k = 0; k < 3; ++k) gDriverPalette[i][k] = rgb[k];
}

TEST(RasterDriver, NameAndFadeThroughTheRegisteredDriver)
{
    Canvas c(4, 4, 2);
    c.At(0, 0) = 5;
    uint8_t target[768];
    for (int i = 0; i < 768; ++i) target[i] = 60;
    EXPECT_STREQ(CurrentDriverName(), "MCGA.DLL");
    // This has to come before RegisterDriver, as it checks the result without a driver.
    EXPECT_EQ(PaletteFadeWindow(&c.window, target, 4), -1);  // no driver yet
    DriverTable t = {};
    t.name = TestName;
    t.waitFadeStep = TestWait;
    t.readColour = TestRead;
    t.setColour = TestSet;
    RegisterDriver(&t);
    EXPECT_STREQ(DriverName(&t), "TEST.DRV");
    EXPECT_EQ(PaletteFadeWindow(&c.window, target, 4), 0);
    EXPECT_EQ(gSets, 8);   // two colours, four steps
    EXPECT_EQ(gWaits, 3);  // between steps
    // The last of the four steps must land on the target itself, not on a rounded value near it.
    EXPECT_EQ(gDriverPalette[5][1], 60);
    EXPECT_EQ(gDriverPalette[2][2], 60);
    EXPECT_EQ(gDriverPalette[3][0], 0);  // unused colours untouched
    DriverTable empty = {};
    RegisterDriver(&empty);
}

}  // namespace
