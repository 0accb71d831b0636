// The sprite library's further operations: remapping, colour lists,
// encoding and transformed drawing.
#include <gtest/gtest.h>

#include <vector>

#include "engine/sprite_library.h"
#include "tests/engine/canvas.h"
#include "tests/engine/sprite_fixture.h"

namespace {

using namespace sprite_fixture;

// Encodes a picture with the library's encoder (transparent 0, origin at
// pane-relative (ox, oy)).
Bytes Encode(Canvas* c, int32_t ox, int32_t oy)
{
    // A null buffer with capacity 0 only measures, and the second call must report the same
    // length. The check for more than 24 bytes means the picture needs at least one non-zero
    // pixel, as a blank one encodes to exactly 24.
    Pane p = c->Whole();
    int32_t n = SpriteEncode(&p, 0, ox, oy, nullptr, 0);
    EXPECT_GT(n, 24);
    Bytes out(static_cast<size_t>(n));
    EXPECT_EQ(SpriteEncode(&p, 0, ox, oy, out.data(), uint32_t(n)), n);
    return out;
}

// A 12 x 5 picture: transparent border and gaps, a run, literals.
Canvas Picture()
{
    Canvas c(12, 5, 0);
    for (int x = 2; x < 9; ++x) c.At(x, 1) = 6;
    // Neighbouring values all differ (21 to 30), so this row holds no run, unlike the seven equal
    // pixels in row 1. Clearing x = 5 then splits it into 21..24 and 26..30.
    for (int x = 1; x < 11; ++x) c.At(x, 3) = uint8_t(20 + x);
    c.At(5, 3) = 0;
    c.At(10, 2) = 9;
    return c;
}

TEST(SpriteEncode, RecordDrawsBackThePictureAndFrame)
{
    Canvas pic = Picture();
    Bytes rec = Encode(&pic, 6, 4);
    // Each entry pairs a record index with a colour list index, and -1 means the entry has no
    // list.
    Loaded t(Table({rec}, {}, {{0, -1}}));
    // Both halves hold the size less one, x in the high half: 12 x 5 gives 11 and 4.
    EXPECT_EQ(SpriteStoredSize(&t.table, 0), 0x000B0004u);
    EXPECT_EQ(SpriteStoredOrigin(&t.table, 0), 0x00060004u);
    // This is the first drawn pixel relative to the origin: x is 1 - 6 = -5 and y is 1 - 4 = -3.
    // Adding 0x10000 turns -3 into 0xFFFD, so its sign bits don't spill into the x half; the word
    // is 0xFFFBFFFD.
    EXPECT_EQ(SpriteOrigin(&t.table, 0), (uint32_t(1 - 6) << 16) | uint32_t(1 - 4 + 0x10000));
    EXPECT_EQ(SpriteSize(&t.table, 0), 0x000A0003u);  // columns 1..10, rows 1..3
    Canvas out(12, 5);
    Pane pane = out.Whole();
    // Drawing at (6, 4), the origin given to the encoder, puts each pixel back at its own
    // coordinates. Where the picture is 0 the canvas must keep its MARK fill.
    ASSERT_EQ(SpriteDraw(&pane, &t.table, 0, 6, 4), 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(out.At(x, y), pic.At(x, y) ? pic.At(x, y) : uint8_t(Canvas::MARK)) << x << "," << y;
}

TEST(SpriteEncode, EmptyPictureAndShortBuffer)
{
    Canvas blank(4, 3, 0);
    Pane p = blank.Whole();
    uint8_t rec[24];
    EXPECT_EQ(SpriteEncode(&p, 0, 0, 0, rec, sizeof rec), 24);
    Bytes r(rec, rec + 24);
    Loaded t(Table({r}, {}, {{0, -1}}));
    Canvas out(4, 3);
    Pane o = out.Whole();
    EXPECT_EQ(SpriteDraw(&o, &t.table, 0, 0, 0), SPRITE_EMPTY);
    Canvas pic = Picture();
    Pane pp = pic.Whole();
    int32_t need = SpriteEncode(&pp, 0, 0, 0, nullptr, 0);
    // The buffer has need bytes in total, but the encoder is told need - 1, so the last byte shows
    // whether it writes past the capacity it was given.
    std::vector<uint8_t> small(size_t(need) - 1, 0x5A);
    small.push_back(0x5A);  // one guard byte past the capacity
    EXPECT_EQ(SpriteEncode(&pp, 0, 0, 0, small.data(), uint32_t(need - 1)), SPRITE_NO_ROOM);
    EXPECT_EQ(small.back(), 0x5A);
}

TEST(SpriteRemap, DrawThroughTheTableAndRewriteInPlace)
{
    Canvas pic = Picture();
    Bytes rec = Encode(&pic, 0, 0);
    Loaded t(Table({rec}, {}, {{0, -1}}));
    uint8_t remap[256];
    // Inverting the colours makes a remapped pixel easy to tell from a plain one: 6 becomes 249
    // and 24 becomes 231.
    for (int i = 0; i < 256; ++i) remap[i] = uint8_t(255 - i);
    SetRemapTable(remap);
    Canvas a(12, 5), b(12, 5);
    Pane pa = a.Whole(), pb = b.Whole();
    EXPECT_EQ(SpriteDrawRemap(&pa, &t.table, 0, 0, 0), 0);
    EXPECT_EQ(a.At(3, 1), 255 - 6);
    EXPECT_EQ(a.At(4, 3), 255 - 24);
    // The whole picture fits the canvas, so the unclipped form, given the canvas width of 12, must
    // match the clipped one in all 60 bytes, untouched pixels included.
    EXPECT_EQ(SpriteDrawRemapUnclipped(&pb, &t.table, 0, 0, 0, 12), 0);
    EXPECT_EQ(0, memcmp(a.pixels.get(), b.pixels.get(), 60));
    // Rewritten in place, a plain draw now gives the remapped picture.
    EXPECT_EQ(SpriteRemapColours(&t.table, 0), 0);
    Canvas c(12, 5);
    Pane pc = c.Whole();
    SpriteDraw(&pc, &t.table, 0, 0, 0);
    EXPECT_EQ(0, memcmp(a.pixels.get(), c.pixels.get(), 60));
    // The table was built with a single entry, so index 1 has no sprite to rewrite.
    EXPECT_EQ(SpriteRemapColours(&t.table, 1), SPRITE_EMPTY);
    for (int i = 0; i < 256; ++i) remap[i] = uint8_t(i);
    SetRemapTable(remap);
}

TEST(SpriteColours, ListsEntriesAndDistinctUses)
{
    Canvas pic = Picture();
    // The second record has the same bytes as the first, yet it must count as a second distinct
    // sprite below: records are told apart by identity, not by content.
    Bytes rec = Encode(&pic, 0, 0), rec2 = rec;
    Bytes list;
    Le32(&list, 2);
    // Two entries of four bytes follow the count: a palette index, then its three colour bytes.
    // Index 3 gets 10, 20, 30 and index 200 gets 1, 2, 3.
    for (uint8_t v : {3, 10, 20, 30, 200, 1, 2, 3}) list.push_back(v);
    Loaded t(Table({rec, rec2}, {list}, {{0, 0}, {1, -1}, {0, 0}, {1, 0}}));
    uint8_t entries[8] = {};
    EXPECT_EQ(SpriteGetColours(&t.table, 0, nullptr), 2);
    EXPECT_EQ(SpriteGetColours(&t.table, 3, entries), 2);
    EXPECT_EQ(entries[4], 200);
    EXPECT_EQ(SpriteGetColours(&t.table, 1, entries), 0);
    uint8_t palette[768] = {};
    EXPECT_EQ(SpritePaletteEntries(&t.table, 0, palette), 2);
    // The palette has three bytes per index, so index 3 starts at 9 and the last byte of index 200
    // is at 602.
    EXPECT_EQ(palette[9], 10);
    EXPECT_EQ(palette[600 + 2], 3);
    const uint8_t repl[8] = {4, 1, 1, 1, 5, 2, 2, 2};
    EXPECT_EQ(SpriteSetColours(&t.table, 2, repl), 2);
    EXPECT_EQ(SpriteGetColours(&t.table, 0, entries), 2);  // the list is shared
    EXPECT_EQ(entries[4], 5);
    uint32_t which[4];
    EXPECT_EQ(ListDistinctSprites(&t.table, which), 2);
    EXPECT_EQ(which[0], 0u);
    EXPECT_EQ(which[1], 1u);
    EXPECT_EQ(ListDistinctPalettes(&t.table, which), 1);
    EXPECT_EQ(which[0], 0u);
}

TEST(SpriteTransformed, PlainRotatedAndScaled)
{
    // A 3 x 2 sprite with its drawing point at its top-left pixel.
    Canvas pic(3, 2, 0);
    const uint8_t px[6] = {1, 2, 3, 4, 5, 6};
    memcpy(pic.pixels.get(), px, 6);
    Bytes rec = Encode(&pic, 0, 0);
    Loaded t(Table({rec}, {}, {{0, -1}}));
    uint8_t scratch[6];
    Canvas plain(20, 20), same(20, 20);
    Pane pp = plain.Whole(), ps = same.Whole();
    SpriteDraw(&pp, &t.table, 0, 10, 10);
    // Angle 0 and scales of 0x10000 (1.0 in 16.16 fixed point) must reproduce the plain draw
    // exactly.
    EXPECT_EQ(SpriteDrawTransformed(&ps, &t.table, 0, 10, 10, scratch, 6, 0, 0x10000, 0x10000, 0), 0);
    EXPECT_EQ(0, memcmp(plain.pixels.get(), same.pixels.get(), 400));
    // Doubled: every pixel becomes a 2 x 2 block.
    Canvas big(20, 20);
    Pane pb = big.Whole();
    // Angles are in tenths of a degree, so 3600 is a full turn and must act like 0.
    EXPECT_EQ(SpriteDrawTransformed(&pb, &t.table, 0, 4, 4, scratch, 6, 3600, 0x20000, 0x20000, 0), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(big.At(4 + x, 4 + y), px[(y / 2) * 3 + x / 2]) << x << "," << y;
    EXPECT_EQ(big.Changed(), 24);
    // A quarter turn (x to y): sprite pixel (i, j) lands at (-1 - j, i).
    Canvas turned(20, 20);
    Pane pt = turned.Whole();
    EXPECT_EQ(SpriteDrawTransformed(&pt, &t.table, 0, 10, 10, scratch, 6, 900, 0x10000, 0x10000, 0), 0);
    // For example, i = 2, j = 1 is the value 6 and lands at (8, 12).
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(turned.At(10 - 1 - j, 10 + i), px[j * 3 + i]) << i << "," << j;
    EXPECT_EQ(turned.Changed(), 6);
    // The scratch is reused as it stands with SPRITE_SCRATCH_READY.
    memset(scratch, 77, sizeof scratch);
    Canvas reuse(20, 20);
    Pane pr = reuse.Whole();
    // The scratch holds 77s instead of the sprite's pixels, so finding 77 at (9, 10) shows that
    // the record was not decoded again.
    SpriteDrawTransformed(&pr, &t.table, 0, 10, 10, scratch, 6, 900, 0x10000, 0x10000, SPRITE_SCRATCH_READY);
    EXPECT_EQ(reuse.At(9, 10), 77);
    // Too small a scratch is refused before anything is written.
    Canvas none(20, 20);
    Pane pn = none.Whole();
    // The sprite needs 3 * 2 = 6 scratch bytes, and 5 is one short.
    EXPECT_EQ(SpriteDrawTransformed(&pn, &t.table, 0, 10, 10, scratch, 5, 900, 0x10000, 0x10000, 0), SPRITE_NO_ROOM);
    EXPECT_EQ(none.Changed(), 0);
    // Clipped by a small pane: nothing outside it.
    Canvas clip(20, 20);
    Pane pc = clip.MakePane(8, 10, 9, 11);
    // Turned by 45 degrees and tripled, the sprite is much larger than this 2 x 2 pane.
    SpriteDrawTransformed(&pc, &t.table, 0, 2, 0, scratch, 6, 450, 0x30000, 0x30000, 0);
    EXPECT_TRUE(clip.OnlyInside(8, 10, 9, 11));
}

}  // namespace
