// The menus' bitmaps through real GDI: palettes of every colour count, a
// fixture drawn into a memory context and read back pixel by pixel, and the
// settings file written and read back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "shell/dib_gdi.h"
#include "shell/settings.h"
#include "tests/shell/bmp_fixture.h"
#include "tools/writers/bmp_writer.h"

namespace {

// Writes fixture pictures to disk as bitmap files, has the shell's DIB code open them and compares
// what GDI gives back with the picture they were made from. One test checks palettes entry by
// entry, one draws into a memory bitmap whose pixels can be read directly, and one checks the
// failure results for a missing file and a null DIB. The handle from a successful load belongs to
// the caller, who frees it with GlobalFree. The last test is separate: it round-trips the input
// type through the settings file and puts the previous value back.
HGLOBAL Load(const char* name, const Picture& pic, const BmpOptions& o)
{
    EXPECT_TRUE(WriteFileBytes(name, WriteBmp(pic, o)));
    return OpenDIB(name);
}

TEST(Win32Dib, PaletteCounts)
{
    struct Case {
        uint16_t bits;
        uint32_t header, used;
        int entries;  // 0: no palette
    } cases[] = {{1, 40, 0, 2}, {4, 40, 0, 16}, {4, 12, 0, 16}, {8, 40, 0, 256},
                 {8, 40, 20, 20}, {24, 40, 0, 256}, {24, 40, 5, 5}, {32, 40, 0, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.used << " used, header " << c.header);
        BmpOptions o;
        o.bits = c.bits;
        o.headerSize = c.header;
        o.usedColours = c.used;
        // The picture gets as many colours as the file's palette can hold: 8 bits with 20 used
        // gives 20, 4 bits with 0 used gives 1 << 4 = 16. Deeper files take 256, whatever their
        // used count.
        Picture pic = BmpFixture(5, 4, c.bits <= 8 ? (c.used ? c.used : 1u << c.bits) : 256);
        HGLOBAL dib = Load("palette.bmp", pic, o);
        ASSERT_NE(dib, nullptr);
        HPALETTE palette = CreateDIBPalette(dib);
        ASSERT_NE(palette, nullptr);
        // With no buffer GetPaletteEntries only returns the number of entries, so the size is
        // checked before the array is filled.
        EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), UINT(c.entries));
        PALETTEENTRY e[256];
        ASSERT_EQ(GetPaletteEntries(palette, 0, c.entries, e), UINT(c.entries));
        for (int i = 0; i < c.entries; ++i) {
            if (c.bits <= 8 || c.used) {
                EXPECT_EQ(e[i].peRed, pic.rgb[3 * i]) << i;
                EXPECT_EQ(e[i].peGreen, pic.rgb[3 * i + 1]) << i;
                EXPECT_EQ(e[i].peBlue, pic.rgb[3 * i + 2]) << i;
            } else {
                // A deep bitmap without colours of its own gets a computed palette: red steps
                // fastest, then green, then blue in four coarse steps. Entry 77 is red 77 % 8 * 32
                // = 160, green 9 % 8 * 32 = 32, blue 1 * 64 = 64.
                EXPECT_EQ(e[i].peRed, (i % 8) * 32) << i;
                EXPECT_EQ(e[i].peGreen, ((i / 8) % 8) * 32) << i;
                EXPECT_EQ(e[i].peBlue, (i / 64) * 64) << i;
            }
            EXPECT_EQ(e[i].peFlags, 0);
        }
        DeleteObject(palette);
        GlobalFree(dib);
    }
}

TEST(Win32Dib, MissingFileAndNullDib)
{
    EXPECT_EQ(OpenDIB("no_such.bmp"), nullptr);
    EXPECT_EQ(CreateDIBPalette(nullptr), nullptr);
    EXPECT_EQ(BitmapFromDIB(nullptr, nullptr), nullptr);
    EXPECT_FALSE(CreateAndDrawBitmap(GetDC(nullptr), 0, 0, nullptr, SRCCOPY));
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(DrawBitmapFile(dc, "no_such.bmp", 0, 0));
    DeleteDC(dc);
}

TEST(Win32Dib, FixtureDrawnIntoAMemoryContextPixelByPixel)
{
    struct Case {
        uint16_t bits;
        uint32_t header;
        bool fileHeader;
    } cases[] = {{4, 40, true}, {8, 40, false}, {8, 12, true}, {24, 40, true}, {1, 108, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, header " << c.header);
        const int32_t w = 11, h = 6, atX = 3, atY = 2;
        BITMAPINFO target = {};
        target.bmiHeader.biSize = sizeof target.bmiHeader;
        target.bmiHeader.biWidth = 24;
        // A negative height makes the section top-down, so row 0 comes first in memory and px[y *
        // 24 + x] needs no flipping.
        target.bmiHeader.biHeight = -16;
        target.bmiHeader.biPlanes = 1;
        target.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(section, nullptr);
        // A known background shows up any pixel drawn outside the 11 by 6 rectangle.
        memset(bits, 0x55, 24 * 16 * 4);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, section);

        BmpOptions o;
        o.bits = c.bits;
        o.headerSize = c.header;
        o.fileHeader = c.fileHeader;
        Picture pic = BmpFixture(w, h, c.bits <= 8 ? 1u << c.bits : 256);
        ASSERT_TRUE(WriteFileBytes("draw.bmp", WriteBmp(pic, o)));
        ASSERT_TRUE(DrawBitmapFile(dc, "draw.bmp", atX, atY));
        // GDI may batch drawing calls; the section's memory can be read directly only after a
        // flush.
        GdiFlush();
        const uint32_t* px = static_cast<const uint32_t*>(bits);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 24; ++x) {
                const bool inside = x >= atX && x < atX + w && y >= atY && y < atY + h;
                // The top byte of a 32-bit pixel carries no colour, so both sides of the
                // comparison are masked to 24 bits.
                uint32_t want = 0x55555555u & 0xFFFFFF;
                if (inside) {
                    const uint8_t i = pic.pixels[size_t(y - atY) * w + (x - atX)];
                    want = uint32_t(pic.rgb[3 * i]) << 16 | uint32_t(pic.rgb[3 * i + 1]) << 8 | pic.rgb[3 * i + 2];
                }
                ASSERT_EQ(px[y * 24 + x] & 0xFFFFFF, want) << x << "," << y;
            }
        // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(section);
    }
}

TEST(Win32Settings, InputTypeRoundTrip)
{
    char saved[32] = {};
    // An existing setting is kept for the last line of the test; an empty value counts as none.
    const bool had = GetPrivateProfileStringA(SETTINGS_SECTION, SETTINGS_KEY, "", saved, sizeof saved, SETTINGS_FILE) > 0;
    // A null value deletes the key, which sets up the case without one.
    WritePrivateProfileStringA(SETTINGS_SECTION, SETTINGS_KEY, nullptr, SETTINGS_FILE);
    EXPECT_EQ(ReadInputType(), 1);  // no key: the mouse
    // Each value differs from the one before it, starting from the default 1, so a save that
    // changed nothing would fail.
    for (uint16_t type : {0, 2, 1}) {
        ASSERT_TRUE(SaveInputType(type));
        EXPECT_EQ(ReadInputType(), type);
    }
    ASSERT_TRUE(SaveInputType(2));
    char text[32] = {};
    // The names are spelled out here, which ties the constants to the real section, key and file.
    GetPrivateProfileStringA("Controls", "InputType", "", text, sizeof text, "winzint.ini");
    EXPECT_STREQ(text, "2");
    WritePrivateProfileStringA(SETTINGS_SECTION, SETTINGS_KEY, "7", SETTINGS_FILE);
    EXPECT_EQ(ReadInputType(), 1);  // out of range: the mouse
    // Without an earlier value the null removes the key again.
    WritePrivateProfileStringA(SETTINGS_SECTION, SETTINGS_KEY, had ? saved : nullptr, SETTINGS_FILE);
}

}  // namespace
