// Run-length sprites on small hand-made tables.
#include <gtest/gtest.h>

#include <vector>

#include "engine/sprite.h"
#include "tests/engine/canvas.h"
#include "tests/engine/sprite_fixture.h"

namespace {

using namespace sprite_fixture;

// A record with frame (x0, y0)-(x1, y1) and the given row codes.
Bytes Record(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Bytes& rows)
{
    // The two leading words are arbitrary values that the query test reads back. With the four
    // frame words they make a 24-byte header before the row codes.
    Bytes r;
    Le32(&r, 0x00030001);
    Le32(&r, 0x00020005);
    for (int32_t v : {x0, y0, x1, y1}) Le32(&r, uint32_t(v));
    r.insert(r.end(), rows.begin(), rows.end());
    return r;
}

TEST(SpriteDraw, FillRun)
{
    // An even code n repeats the next byte n / 2 times, and 0 ends the row, so 8, 7, 0 is four
    // pixels of colour 7.
    Loaded t(Table({Record(0, 0, 3, 0, {8, 7, 0})}));
    Canvas canvas(10, 4);
    Pane pane = canvas.Whole();
    EXPECT_EQ(SpriteDraw(&pane, &t.table, 0, 2, 1), 0);
    for (int x = 2; x <= 5; ++x) EXPECT_EQ(canvas.At(x, 1), 7);
    EXPECT_EQ(canvas.Changed(), 4);
}

TEST(SpriteDraw, SkipThenCopy)
{
    // Code 1 skips as many columns as the next byte says. An odd code n above 1 copies (n - 1) / 2
    // bytes, so 5 takes the two bytes 9 and 8.
    Loaded t(Table({Record(0, 0, 6, 0, {1, 5, 5, 9, 8, 0})}));
    Canvas canvas(10, 1);
    Pane pane = canvas.Whole();
    EXPECT_EQ(SpriteDraw(&pane, &t.table, 0, 0, 0), 0);
    EXPECT_EQ(canvas.At(5, 0), 9);
    EXPECT_EQ(canvas.At(6, 0), 8);
    EXPECT_EQ(canvas.Changed(), 2);
}

// Two rows of mixed runs, with the frame offset from the drawing point.
Bytes MixedSprite()
{
    // The first row is 1, 3, a gap and three pixels of 4; the second is a gap of two, then 10, 11,
    // 12. Neither fills the 8-column frame, so rows may end early.
    return Record(-2, -1, 5, 0, {3, 1, 2, 3, 1, 1, 6, 4, 0, 1, 2, 7, 10, 11, 12, 0});
}

TEST(SpriteDraw, ClippedAtEveryEdgeMatchesTheUnclippedPixels)
{
    Loaded t(Table({MixedSprite()}));
    Canvas ref(20, 10);
    Pane whole = ref.Whole();
    ASSERT_EQ(SpriteDraw(&whole, &t.table, 0, 8, 5), 0);
    // Panes that cut the sprite (at 6..13 x 4..5) on each side.
    const int32_t panes[][4] = {{9, 0, 19, 9}, {0, 0, 10, 9}, {0, 5, 19, 9}, {0, 0, 19, 4}, {9, 5, 10, 5}};
    for (const auto& p : panes) {
        Canvas c(20, 10);
        Pane pane = c.MakePane(p[0], p[1], p[2], p[3]);
        // The drawing point is relative to the pane's corner. Subtracting that corner keeps the
        // sprite at the same Window place in every pane, so it can be compared with ref pixel by
        // pixel.
        ASSERT_EQ(SpriteDraw(&pane, &t.table, 0, 8 - p[0], 5 - p[1]), 0);
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                bool inside = x >= p[0] && x <= p[2] && y >= p[1] && y <= p[3];
                ASSERT_EQ(c.At(x, y), inside ? ref.At(x, y) : uint8_t(Canvas::MARK)) << x << "," << y;
            }
    }
}

TEST(SpriteDraw, LeftOverlapOfThreeKeepsColumns)
{
    Loaded t(Table({Record(0, 0, 5, 0, {13, 1, 2, 3, 4, 5, 6, 0})}));
    Canvas c(10, 1);
    Pane pane = c.MakePane(3, 0, 9, 0);
    // The sprite starts at Window column 0 and the pane at 3. The bytes 1, 2, 3 must be consumed
    // without being drawn, or column 3 would show 1 instead of 4.
    EXPECT_EQ(SpriteDraw(&pane, &t.table, 0, -3, 0), 0);
    EXPECT_EQ(c.At(3, 0), 4);
    EXPECT_EQ(c.At(5, 0), 6);
    EXPECT_EQ(c.Changed(), 3);
}

TEST(SpriteDraw, OutsideEmptyAndBadIndex)
{
    Loaded t(Table({Record(0, 0, 3, 0, {8, 7, 0}), Record(0, 0, -1, 0, {}), Record(0, 3, 0, 2, {})}));
    Canvas c(10, 4);
    Pane pane = c.MakePane(0, 0, 4, 3);
    EXPECT_EQ(SpriteDraw(&pane, &t.table, 0, 5, 0), SPRITE_OUTSIDE);
    EXPECT_EQ(SpriteDraw(&pane, &t.table, 0, 0, -1), SPRITE_OUTSIDE);
    // Record 1 has no columns and record 2 no rows. Index 3 equals the record count, and it and
    // the largest unsigned index give the same result as an empty frame.
    EXPECT_EQ(SpriteDraw(&pane, &t.table, 1, 0, 0), SPRITE_EMPTY);
    EXPECT_EQ(SpriteDraw(&pane, &t.table, 2, 0, 0), SPRITE_EMPTY);
    EXPECT_EQ(SpriteDraw(&pane, &t.table, 3, 0, 0), SPRITE_EMPTY);
    EXPECT_EQ(SpriteDraw(&pane, &t.table, 0xFFFFFFFFu, 0, 0), SPRITE_EMPTY);
    EXPECT_EQ(c.Changed(), 0);
    Pane away = c.MakePane(20, 0, 30, 3);
    EXPECT_EQ(SpriteDraw(&away, &t.table, 0, 0, 0), -2);
    Window flat{c.pixels.get(), 9, -1, 0, nullptr};
    Pane none{&flat, 0, 0, 4, 3};
    EXPECT_EQ(SpriteDraw(&none, &t.table, 0, 0, 0), -1);
}

TEST(SpriteDraw, MalformedRowsStayInsideTheirFrame)
{
    // Runs far longer than the frame's 4 columns, in a sprite wholly inside
    // the pane (the unclipped path), and a row cut off by the table's end.
    Loaded t(Table({Record(0, 0, 3, 1, {254, 5, 1, 255, 255, 0, 255, 9, 9})}));
    Canvas c(8, 3);
    Pane pane = c.Whole();
    EXPECT_EQ(SpriteDraw(&pane, &t.table, 0, 1, 0), 0);
    // Code 254 asks for 127 pixels of colour 5 and is cut to the frame's columns, 1 to 4 here. The
    // later code 255 promises 127 bytes where four are left, and nothing of it may reach row 1.
    EXPECT_TRUE(c.OnlyInside(1, 0, 4, 0));
    EXPECT_EQ(c.At(4, 0), 5);
}

TEST(SpriteBounds, RunsPlacementAndMirrors)
{
    Loaded t(Table({Record(10, 0, 19, 0, {20, 3, 0}), Record(0, 0, 3, 1, {1, 4, 0, 1, 2, 0}),
                    Record(0, 0, 3, -1, {})}));
    int32_t r[4];
    EXPECT_EQ(SpriteBounds(&t.table, 0, 100, 7, 0, r), 0);
    EXPECT_EQ(r[0], 110);
    // The ten pixels cover columns 110 to 119, so the right bound is one past the last, whereas
    // the bottom bound 7 is the row itself.
    EXPECT_EQ(r[2], 120);
    EXPECT_EQ(r[1], 7);
    EXPECT_EQ(r[3], 7);
    SpriteBounds(&t.table, 0, 100, 7, SPRITE_MIRROR_X, r);
    // Mirroring reflects about the drawing point: 2 * 100 - 120 = 80 and 2 * 100 - 110 = 90.
    EXPECT_EQ(r[0], 80);
    EXPECT_EQ(r[2], 90);
    SpriteBounds(&t.table, 0, 100, 7, SPRITE_MIRROR_Y, r);
    EXPECT_EQ(r[1], 7);
    EXPECT_EQ(r[3], 7);
    // Only skips: the starting extremes stay; mirrored they wrap.
    SpriteBounds(&t.table, 1, 0, 0, 0, r);
    EXPECT_EQ(r[0], INT32_MAX);
    EXPECT_EQ(r[2], INT32_MIN);
    SpriteBounds(&t.table, 1, 5, 5, SPRITE_MIRROR_X | SPRITE_MIRROR_Y, r);
    // The same reflection, 2 * 5 minus INT32_MIN, overflows a signed int, so the expected value is
    // computed in unsigned arithmetic.
    EXPECT_EQ(r[0], int32_t(10u - 0x80000000u));
    // No rows: all zeros.
    SpriteBounds(&t.table, 2, 50, 50, 0, r);
    // The OR is zero only if all four are, so the drawing point 50, 50 is not added either.
    EXPECT_EQ(r[0] | r[1] | r[2] | r[3], 0);
    EXPECT_EQ(SpriteBounds(&t.table, 3, 0, 0, 0, r), SPRITE_EMPTY);
}

TEST(SpriteQueries, StoredWordsAndOrigin)
{
    Loaded t(Table({Record(-3, -2, 4, 4, {0, 0, 0, 0, 0, 0, 0})}));
    EXPECT_EQ(SpriteCount(&t.table), 1u);
    EXPECT_EQ(SpriteStoredSize(&t.table, 0), 0x00030001u);
    EXPECT_EQ(SpriteStoredOrigin(&t.table, 0), 0x00020005u);
    // The frame corner (-3, -2) is packed as two 16-bit halves, x in the upper one. The stored
    // words above come back unaltered.
    EXPECT_EQ(SpriteOrigin(&t.table, 0), 0xFFFDFFFEu);
    EXPECT_EQ(SpriteOrigin(&t.table, 1), 0u);
}

TEST(SpriteTableLoad, RefusesOffsetsOutsideTheImage)
{
    Bytes good = Table({Record(0, 0, 3, 0, {8, 7, 0})});
    SpriteTable t;
    struct Bad {
        const char* what;
        // Byte offset of the little-endian word to overwrite: 4 is the record count, 8 the
        // record's offset and 12 the colour list's.
        size_t at;
        uint32_t value;
    };
    // One field is spoiled at a time. In the third case 20 bytes remain where a record header
    // needs 24.
    const Bad bad[] = {
        {"count beyond the entries", 4, 3},
        {"record offset past the end", 8, 0x7FFFFFF0},
        {"record header cut by the end", 8, uint32_t(good.size() - 20)},
        {"colour list past the end", 12, uint32_t(good.size())},
        {"colour count past the end", 12, 16},  // the list's count is the record's first word, 0x00030001
    };
    for (const Bad& b : bad) {
        Bytes f = good;
        for (int i = 0; i < 4; ++i) f[b.at + i] = uint8_t(b.value >> (8 * i));
        ExactFile file(f);
        EXPECT_EQ(SpriteTableLoad(&t, file.data.get(), file.length), 0) << b.what;
    }
    // These lengths end before the count at bytes 4 to 7 is complete.
    for (size_t n = 0; n < 8; ++n) {
        ExactFile file(good, n);
        EXPECT_EQ(SpriteTableLoad(&t, file.data.get(), file.length), 0) << n;
    }
}

}  // namespace
