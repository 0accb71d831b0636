// Bitmap font loading and drawing on small hand-made fonts.
#include <gtest/gtest.h>

#include <vector>

#include "engine/font.h"
#include "tests/engine/canvas.h"

namespace {

typedef std::vector<uint8_t> Bytes;

void Le32(Bytes* b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b->push_back(uint8_t(v >> (8 * i)));
}
void SetLe32(Bytes* b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) (*b)[at + i] = uint8_t(v >> (8 * i));
}

// Height 3. Code 'A' (and 200) a 4-wide glyph whose pixel (x, y) is
// 1 + x + 4y except a 0 at (1, 1); code 'i' 1 wide; '\n' zero width; every
// other code 2 wide of 9s.
Bytes TestFont()
{
    Bytes f;
    Le32(&f, 0);
    Le32(&f, 0);
    Le32(&f, 3);
    Le32(&f, 0);
    f.resize(16 + 1024, 0);
    auto glyph = [&](int32_t w, const Bytes& px) {
        uint32_t at = uint32_t(f.size());
        Le32(&f, uint32_t(w));
        f.insert(f.end(), px.begin(), px.end());
        return at;
    };
    Bytes a;
    for (int i = 0; i < 12; ++i) a.push_back(uint8_t(1 + i));
    a[5] = 0;
    uint32_t ga = glyph(4, a), gi = glyph(1, {7, 7, 7}), gn = glyph(0, {}), gd = glyph(2, Bytes(6, 9));
    for (int c = 0; c < 256; ++c) SetLe32(&f, 16 + 4 * size_t(c), gd);
    SetLe32(&f, 16 + 4 * 'A', ga);
    SetLe32(&f, 16 + 4 * 200, ga);
    SetLe32(&f, 16 + 4 * 'i', gi);
    SetLe32(&f, 16 + 4 * '\n', gn);
    return f;
}

struct LoadedFont {
    ExactFile file;
    Font font{};
    LoadedFont() : file(TestFont()) { EXPECT_EQ(FontLoad(&font, file.data.get(), file.length), 1); }
};

TEST(FontDraw, GlyphAsStoredOverwritesWithZeros)
{
    LoadedFont f;
    Canvas c(8, 5);
    Pane pane = c.Whole();
    EXPECT_EQ(FontHeight(&f.font), 3);
    EXPECT_EQ(f.font.maxByte, 12);  // 'A' holds 1..12 and the other glyphs 7 and 9
    EXPECT_EQ(CharDraw(&pane, 2, 1, &f.font, 'A', nullptr), 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(c.At(2 + x, 1 + y), x == 1 && y == 1 ? 0 : 1 + x + 4 * y);
    EXPECT_EQ(c.Changed(), 12);
}

TEST(FontDraw, ClippedGlyphKeepsColumnsAndAdvance)
{
    LoadedFont f;
    // The pane's left edge at Window column 2; the glyph starts 2 left of it.
    Canvas c(8, 5);
    Pane pane = c.MakePane(2, 0, 7, 1);
    EXPECT_EQ(CharDraw(&pane, -2, -1, &f.font, 'A', nullptr), 4);
    // Columns 2..3 of the glyph at Window columns 2..3; glyph rows 1..2 at Window rows 0..1.
    EXPECT_EQ(c.At(2, 0), 0 + 2 + 4 * 1 + 1);
    EXPECT_EQ(c.At(3, 1), 1 + 3 + 4 * 2);
    EXPECT_EQ(c.Changed(), 4);
    // Wholly outside the pane: nothing drawn, still the full advance.
    EXPECT_EQ(CharDraw(&pane, 40, 0, &f.font, 'A', nullptr), 4);
    EXPECT_EQ(c.Changed(), 4);
}

TEST(FontDraw, ColourTableMapsAndMakesTransparent)
{
    LoadedFont f;
    uint8_t clear[256], shift[256];
    for (int i = 0; i < 256; ++i) {
        clear[i] = FONT_TRANSPARENT;
        shift[i] = i == 0 ? uint8_t(FONT_TRANSPARENT) : uint8_t(100 + i);
    }
    Canvas c(8, 5);
    Pane pane = c.Whole();
    EXPECT_EQ(CharDraw(&pane, 0, 0, &f.font, 'A', clear), 4);
    EXPECT_EQ(c.Changed(), 0);
    CharDraw(&pane, 0, 0, &f.font, 'A', shift);
    EXPECT_EQ(c.At(0, 0), 101);
    EXPECT_EQ(c.At(1, 1), Canvas::MARK);  // the glyph's 0 maps to transparent
    EXPECT_EQ(c.Changed(), 11);
}

TEST(FontDraw, StringsAdvanceByWidths)
{
    LoadedFont f;
    Canvas c(20, 3);
    Pane pane = c.Whole();
    StringDraw(&pane, 0, 0, &f.font, "", nullptr);
    EXPECT_EQ(c.Changed(), 0);
    StringDraw(&pane, 0, 0, &f.font, "i", nullptr);
    EXPECT_EQ(c.Changed(), 3);
    // 'A' (4) then '\n' (0) then 'i' at x = 1 + 4; a code above 127 is its
    // own glyph, not a negative index.
    StringDraw(&pane, 1, 0, &f.font, "A\ni\xC8", nullptr);
    EXPECT_EQ(c.At(5, 0), 7);
    EXPECT_EQ(c.At(6, 0), 1);
    EXPECT_EQ(CharWidth(&f.font, '\n'), 0);
    EXPECT_EQ(CharDraw(&pane, 0, 0, &f.font, '\n', nullptr), 0);
    EXPECT_EQ(CharWidth(&f.font, 200), 4);
    EXPECT_EQ(CharWidth(&f.font, 'x'), 2);
}

TEST(FontDraw, EmptyWindowAndClippedAwayPane)
{
    LoadedFont f;
    Canvas c(4, 4);
    Window flat{c.pixels.get(), -1, 3, 0, nullptr};
    Pane none{&flat, 0, 0, 3, 3};
    EXPECT_EQ(CharDraw(&none, 0, 0, &f.font, 'A', nullptr), -1);
    Pane away = c.MakePane(-10, 0, -5, 3);
    EXPECT_EQ(CharDraw(&away, 0, 0, &f.font, 'A', nullptr), -2);
    StringDraw(&away, 0, 0, &f.font, "AAA", nullptr);
    EXPECT_EQ(c.Changed(), 0);
}

TEST(FontLoad, RefusesGlyphsOutsideTheFile)
{
    Bytes good = TestFont();
    Font font;
    struct Bad {
        const char* what;
        size_t at;
        uint32_t value;
    };
    const size_t glyphA = 16 + 1024;
    const Bad bad[] = {
        {"negative height", 8, 0xFFFFFFFF},
        {"height making rows pass the end", 8, 1000},
        {"glyph offset past the end", 16 + 4 * 'B', uint32_t(good.size())},
        {"glyph width word cut by the end", 16 + 4 * 'B', uint32_t(good.size() - 3)},
        {"negative width", glyphA, 0x80000000},
        {"width times height overflowing", glyphA, 0x55555556},
    };
    for (const Bad& b : bad) {
        Bytes f = good;
        SetLe32(&f, b.at, b.value);
        ExactFile file(f);
        EXPECT_EQ(FontLoad(&font, file.data.get(), file.length), 0) << b.what;
    }
    // Every cut of the file loses a glyph's bytes or the offset table.
    for (size_t n = 0; n < good.size(); ++n) {
        ExactFile file(good, n);
        EXPECT_EQ(FontLoad(&font, file.data.get(), file.length), 0) << n;
    }
}

}  // namespace
