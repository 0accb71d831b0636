// Sprite tables and fonts written by the generator's writers, read back by
// the engine's loaders.
#include <gtest/gtest.h>

#include <set>

#include "engine/font.h"
#include "engine/sprite.h"
#include "tests/engine/canvas.h"
#include "tools/writers/font_writer.h"
#include "tools/writers/sprite_writer.h"

namespace {

// Transparent gaps, runs of one colour and mixed literal stretches.
SpriteImage MakeSpriteImage(int32_t w, int32_t h, uint32_t seed)
{
    SpriteImage im;
    im.width = w;
    im.height = h;
    im.transparent = 0;
    // The origin is the middle of the bottom row: an image of 30 by 9 has it at (15, 8).
    im.originX = w / 2;
    im.originY = h - 1;
    im.pixels.resize(size_t(w) * h);
    uint32_t s = seed;
    for (auto& p : im.pixels) {
        // The step wraps at 32 bits, which is well defined for unsigned values, so one seed gives
        // the same pixels on every host and a failure can be repeated.
        s = s * 1664525u + 1013904223u;
        // The top four bits choose the kind of pixel: 0 to 3 is transparent, 4 to 8 is colour 40
        // or 41, which makes short runs likely, and 9 to 15 takes a byte from the middle of s.
        // That byte may be 0 too, which is again transparent.
        uint32_t k = (s >> 28);
        p = k < 4 ? 0 : k < 9 ? uint8_t(40 + (s >> 26 & 1)) : uint8_t(s >> 16);
    }
    return im;
}

// The row codes of a record, by kind.
std::set<char> CodeKinds(const Bytes& record)
{
    std::set<char> kinds;
    // The first and last row are little-endian words at 12 and 20, and both rows count. The row
    // codes begin right after them at 24.
    int32_t y0 = int32_t(record[12] | record[13] << 8 | record[14] << 16 | record[15] << 24);
    int32_t y1 = int32_t(record[20] | record[21] << 8 | record[22] << 16 | record[23] << 24);
    size_t p = 24;
    for (int32_t r = y0; r <= y1; ++r)
        for (;;) {
            // Code 0 ends the row and code 1 skips, with one byte after it. Other odd codes are
            // followed by c / 2 literal bytes, so 7 carries 3, and even codes by the single byte
            // to fill with. The test for 1 must come before the test for odd codes.
            uint8_t c = record[p++];
            if (c == 0) break;
            if (c == 1) kinds.insert('s'), ++p;
            else if (c & 1) kinds.insert('c'), p += c / 2;
            else kinds.insert('f'), ++p;
        }
    // Ending exactly at the record's size shows that the walk stayed in step and that no bytes
    // trail the last row.
    EXPECT_EQ(p, record.size());
    return kinds;
}

TEST(SpriteWriter, RoundTripWithFillSkipAndCopyRuns)
{
    std::vector<Bytes> records;
    std::vector<SpriteImage> images;
    for (int32_t i = 0; i < 3; ++i) {
        images.push_back(MakeSpriteImage(30 + 40 * i, 9 + i, uint32_t(i)));
        records.push_back(EncodeSprite(images.back()));
        // An image lacking one of the three kinds would leave that branch of the engine's drawing
        // code untested, so the random images are checked for it first.
        EXPECT_EQ(CodeKinds(records.back()), (std::set<char>{'c', 'f', 's'})) << i;
    }
    std::vector<std::vector<SpriteColour>> lists{{{1, 2, 3, 4}, {5, 6, 7, 8}}};
    // Entry 3 shares record 0 and the colour list with entry 0.
    Bytes table = WriteSpriteTable(records, lists, {{0, 0}, {1, -1}, {2, -1}, {0, 0}});
    ExactFile f(table);
    SpriteTable t;
    ASSERT_EQ(SpriteTableLoad(&t, f.data.get(), f.length), 1);
    ASSERT_EQ(SpriteCount(&t), 4u);
    for (uint32_t e = 0; e < 4; ++e) {
        const SpriteImage& im = images[e == 3 ? 0 : e];
        // The widest image is 110 pixels with its origin at 55, so at x = 60 it covers 5 to 114.
        // The tallest has 11 rows and covers y = 10 to 20, so nothing is clipped here.
        Canvas c(200, 30);
        Pane pane = c.Whole();
        ASSERT_EQ(SpriteDraw(&pane, &t, e, 60, 20), 0);
        for (int32_t y = 0; y < im.height; ++y)
            for (int32_t x = 0; x < im.width; ++x) {
                uint8_t want = im.pixels[size_t(y) * im.width + x];
                // A transparent pixel must leave the canvas alone, so MARK is expected there
                // instead of 0.
                ASSERT_EQ(c.At(60 - im.originX + x, 20 - im.originY + y), want ? want : uint8_t(Canvas::MARK))
                    << e << " " << x << "," << y;
            }
        // Size and origin are packed with x in the upper half, and the size is stored less one.
        // The 30 by 9 image gives 29 << 16 | 8, and its origin 15 << 16 | 8.
        EXPECT_EQ(SpriteStoredSize(&t, e), (uint32_t(im.width - 1) << 16) | uint32_t(im.height - 1));
        EXPECT_EQ(SpriteStoredOrigin(&t, e), (uint32_t(im.originX) << 16) | uint32_t(im.originY));
    }
}

TEST(SpriteWriter, EveryTruncationIsRefusedOrStaysInBounds)
{
    Bytes table = WriteSpriteTable({EncodeSprite(MakeSpriteImage(20, 6, 5))}, {}, {{0, -1}, {0, -1}});
    // A cut table may be refused or accepted. Once it is accepted, drawing and bounds must cope
    // with data that ends early, whatever they return.
    for (size_t n = 0; n < table.size(); ++n) {
        ExactFile f(table, n);
        SpriteTable t;
        if (!SpriteTableLoad(&t, f.data.get(), f.length)) continue;
        Canvas c(40, 20);
        Pane pane = c.MakePane(2, 2, 37, 17);
        int32_t bounds[4];
        // The table has entries 0 and 1, so entry 2 also tries an index just past its end.
        for (uint32_t e = 0; e < 3; ++e) {
            SpriteDraw(&pane, &t, e, 10, 10);
            SpriteDraw(&pane, &t, e, -5, 3);  // clipped path too
            SpriteBounds(&t, e, 0, 0, 3, bounds);
        }
        ASSERT_TRUE(c.OnlyInside(2, 2, 37, 17)) << n;
    }
}

TEST(HudFont, EveryCodeLoadsWithShadesZeroToSeven)
{
    Bytes bytes = MakeHudFont();
    ExactFile f(bytes);
    Font font;
    ASSERT_EQ(FontLoad(&font, f.data.get(), f.length), 1);
    EXPECT_EQ(FontHeight(&font), 8);
    EXPECT_EQ(font.maxByte, 7);  // the heads-up display's 16-entry colour tables suffice
    for (int c = 0; c < 256; ++c) {
        int32_t w = CharWidth(&font, uint8_t(c));
        // The terminator and the two line breaks take no width, and a canvas of width 0 would have
        // nothing to check.
        if (c == 0 || c == '\n' || c == '\r') {
            EXPECT_EQ(w, 0) << c;
            continue;
        }
        ASSERT_GT(w, 0) << c;
        // Drawn as stored onto 0xEE, every pixel of the glyph box is 0..7.
        Canvas canvas(w, 8);
        Pane pane = canvas.Whole();
        EXPECT_EQ(CharDraw(&pane, 0, 0, &font, uint8_t(c), nullptr), w);
        bool lit = false;
        for (int i = 0; i < w * 8; ++i) {
            // A pixel the glyph left undrawn would still be 0xEE, which is 238, and fail here. The
            // background of each glyph must therefore be written as 0 and not skipped.
            ASSERT_LE(canvas.pixels[i], 7) << c;
            lit |= canvas.pixels[i] != 0;
        }
        // Only the space may be blank, so codes without a usual letter shape need some visible
        // mark as well.
        EXPECT_EQ(lit, c != ' ') << c;
    }
    EXPECT_EQ(CharWidth(&font, 'a'), CharWidth(&font, 'A'));
    EXPECT_LT(CharWidth(&font, 'I'), CharWidth(&font, 'M'));
}

TEST(FontWriter, SharesEqualGlyphsAndRoundTrips)
{
    std::vector<FontGlyph> glyphs(256);
    // Width and colour depend only on c % 3, so 256 codes share three different glyphs.
    for (int c = 0; c < 256; ++c) {
        glyphs[c].width = 1 + c % 3;
        glyphs[c].rows.assign(size_t(glyphs[c].width) * 2, uint8_t(c % 3));
    }
    Bytes bytes = WriteFont(2, glyphs);
    // 16 bytes of header, four bytes for each of 256 codes, then each distinct glyph once: 4 bytes
    // and its 2 rows of 1, 2 or 3 pixels. That makes 1064, and a writer that repeated glyphs would
    // give far more.
    EXPECT_EQ(bytes.size(), 16u + 1024u + (4 + 2) + (4 + 4) + (4 + 6));
    ExactFile f(bytes);
    Font font;
    ASSERT_EQ(FontLoad(&font, f.data.get(), f.length), 1);
    Canvas c(40, 2);
    Pane pane = c.Whole();
    StringDraw(&pane, 0, 0, &font, "\x01\x02\x03", nullptr);
    // widths 2, 3, 1: pixels 1 1 | 2 2 2 | 0
    const uint8_t want[7] = {1, 1, 2, 2, 2, 0, Canvas::MARK};
    // Only the top row is compared. Its seventh pixel must still be MARK, which shows that the
    // string stopped after six.
    EXPECT_EQ(0, memcmp(c.pixels.get(), want, 7));
}

}  // namespace
