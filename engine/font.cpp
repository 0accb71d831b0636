/*
 * Checks a font image once, then draws its glyphs into a pane relying on that check. FontLoad
 * tests each offset, width and row block and keeps a pointer to the caller's image, which must
 * outlive the Font. Glyph finds a character through the offset table, CharDraw clips and copies
 * it, and StringDraw moves x on by the returned widths.
 */
#include "engine/font.h"

#include <cstring>

#include "engine/byte_read.h"
#include "engine/raster.h"

int32_t FontLoad(Font* font, const uint8_t* image, uint32_t bytes)
{
    if (!font || !image || bytes < FONT_FILE_MIN) return 0;
    int32_t height = int32_t(ReadLe32(image + 8));
    if (height < 0) return 0;
    for (uint32_t c = 0; c < FONT_CODES; ++c) {
        uint32_t at = ReadLe32(image + FONT_HEADER + 4 * c);
        if (at > bytes || bytes - at < 4) return 0;
        int32_t w = int32_t(ReadLe32(image + at));
        // The product is taken in 64 bits: a width and height of 65536 each would wrap to 0 in 32
        // bits and pass.
        if (w < 0 || uint64_t(w) * uint64_t(height) > bytes - at - 4) return 0;
    }
    // Glyphs may share their bytes; each distinct one is scanned once.
    uint8_t maxByte = 0;
    for (uint32_t c = 0; c < FONT_CODES; ++c) {
        uint32_t at = ReadLe32(image + FONT_HEADER + 4 * c);
        bool seen = false;
        for (uint32_t e = 0; e < c && !seen; ++e) seen = ReadLe32(image + FONT_HEADER + 4 * e) == at;
        if (seen) continue;
        size_t n = size_t(ReadLe32(image + at)) * size_t(height);
        for (const uint8_t* p = image + at + 4; p < image + at + 4 + n; ++p)
            if (*p > maxByte) maxByte = *p;
    }
    // Filled in only after all checks, so a refused image leaves *font as it was.
    font->image = image;
    font->bytes = bytes;
    font->height = height;
    font->maxByte = maxByte;
    return 1;
}

int32_t FontHeight(const Font* font) { return font->height; }

static const uint8_t* Glyph(const Font* font, uint8_t code)
{
    return font->image + ReadLe32(font->image + FONT_HEADER + 4 * uint32_t(code));
}

int32_t CharWidth(const Font* font, uint8_t code) { return int32_t(ReadLe32(Glyph(font, code))); }

int32_t CharDraw(const Pane* pane, int32_t x, int32_t y, const Font* font, uint8_t code,
                 const uint8_t* table)
{
    RasterClip c;
    int32_t r = RasterClipPane(pane, &c);
    if (r) return r;
    const uint8_t* glyph = Glyph(font, code);
    int32_t w = int32_t(ReadLe32(glyph));
    if (w == 0) return 0;
    const uint8_t* rows = glyph + 4;
    int64_t left = int64_t(pane->x0) + x, top = int64_t(pane->y0) + y;
    int64_t right = left + w - 1, bottom = top + font->height - 1;
    // Both ends are inclusive. A glyph 8 wide at left 10 covers 10 to 17; with cx0 at 12 and cx1
    // beyond 17, from is 12, n is 6 and each source row is read from its byte 2.
    int64_t from = left > c.cx0 ? left : c.cx0, to = right < c.cx1 ? right : c.cx1;
    int64_t first = top > c.cy0 ? top : c.cy0, last = bottom < c.cy1 ? bottom : c.cy1;
    if (from > to || first > last) return w;
    size_t n = size_t(to - from + 1);
    for (int64_t py = first; py <= last; ++py) {
        const uint8_t* src = rows + (py - top) * w + (from - left);
        uint8_t* dst = c.pixels + py * c.pitch + from;
        if (!table) {
            memcpy(dst, src, n);
            continue;
        }
        for (size_t i = 0; i < n; ++i) {
            uint8_t v = table[src[i]];
            // The mapped value is tested, not the glyph byte; without a table a byte of 255 is
            // copied like any other.
            if (v != FONT_TRANSPARENT) dst[i] = v;
        }
    }
    return w;
}

void StringDraw(const Pane* pane, int32_t x, int32_t y, const Font* font, const char* text,
                const uint8_t* table)
{
    for (const char* p = text; *p; ++p) {
        int32_t advance = CharDraw(pane, x, y, font, uint8_t(*p), table);
        if (advance < 0) return;  // the pane cannot show anything
        // Added as unsigned so that a long string wraps x instead of overflowing a signed int.
        x = int32_t(uint32_t(x) + uint32_t(advance));
    }
}
