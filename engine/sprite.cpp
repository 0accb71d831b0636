/*
 * Checks sprite tables and draws, measures and describes the run-length sprites in them. The draw
 * calls share one path: the clipped form settles the visible rectangle and hands over to the
 * unclipped form when the sprite lies wholly inside, and both decode rows in order through
 * DrawRows and DecodeRow. A table must pass SpriteTableLoad before the other calls use it. The
 * remap table is module state, shared by the remapping draws and whoever asks for
 * CurrentRemapTable.
 */
#include "engine/sprite.h"

#include <cstring>

#include "engine/byte_read.h"
#include "engine/raster.h"
#include "engine/sprite_library.h"
#include "engine/sprite_record.h"

// The image is kept by pointer, not copied, so it must outlive the table. *table is written after
// the last check, so a refused image leaves it as it was.
int32_t SpriteTableLoad(SpriteTable* table, uint8_t* image, uint32_t bytes)
{
    // The size test comes first because the count at byte 4 is read next and the subtraction below
    // must not wrap.
    if (!table || !image || bytes < SPRITE_TABLE_HEADER) return 0;
    uint32_t count = ReadLe32(image + 4);
    // Dividing the space avoids the overflow that multiplying a huge count could cause. An image
    // of 100 bytes has room for (100 - 8) / 8 = 11 entries.
    if (count > (bytes - SPRITE_TABLE_HEADER) / SPRITE_ENTRY_BYTES) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = image + SPRITE_TABLE_HEADER + i * SPRITE_ENTRY_BYTES;
        uint32_t record = ReadLe32(e), colours = ReadLe32(e + 4);
        // The offset is compared first so that bytes - record cannot wrap; adding the header size
        // to a huge offset could.
        if (record > bytes || bytes - record < SPRITE_RECORD_HEADER) return 0;
        if (colours) {
            if (colours > bytes || bytes - colours < 4) return 0;
            uint32_t n = ReadLe32(image + colours);
            // SpriteGetColours and SpriteSetColours copy as many entries as this count says, so
            // the whole list must fit, not just its count.
            if (n > (bytes - colours - 4) / 4) return 0;
        }
    }
    table->image = image;
    table->bytes = bytes;
    table->count = count;
    return 1;
}

namespace {

// Decodes one row from *p, writing the pixels whose column lies in lo..hi
// into `row` (Window row start, or null to only pass over the row), through
// remap when given; the row starts at column x. A copy run still consumes
// all its bytes when only part of it is inside.
bool DecodeRow(uint8_t** p, const uint8_t* end, uint8_t* row, int64_t x, int64_t lo, int64_t hi,
               const uint8_t* remap)
{
    // ForEachRun moves *p along, so the next call continues with the following row. A false result
    // means the row could not be decoded whole, and the caller must stop, since the start of the
    // next row is then unknown.
    return ForEachRun(p, end, [&](int64_t at, int64_t n, bool fill, const uint8_t* bytes) {
        if (!row) return;
        int64_t start = x + at;
        // Cuts the run to lo..hi. A copy of 5 pixels starting at column 8 with lo = 10 draws
        // columns 10 to 12 and starts at its third byte.
        int64_t from = start > lo ? start : lo, to = start + n - 1 < hi ? start + n - 1 : hi;
        if (from > to) return;
        if (remap) {
            // A fill stores a single byte for the whole run, so its index stays 0.
            for (int64_t i = from; i <= to; ++i) row[i] = remap[fill ? bytes[0] : bytes[i - start]];
        } else if (fill) {
            memset(row + from, bytes[0], size_t(to - from + 1));
        } else {
            memcpy(row + from, bytes + (from - start), size_t(to - from + 1));
        }
    });
}

// Draws rows first..last (Window rows) of a sprite whose first row lies on
// Window row `top` and starts at column `left`; columns kept to lo..hi.
void DrawRows(const SpriteFrame& s, uint8_t* pixels, int64_t pitch, int64_t left, int64_t top, int64_t first,
              int64_t last, int64_t lo, int64_t hi, const uint8_t* remap)
{
    // Rows have no stored offsets, so decoding starts with the sprite's first row even when that
    // one is above the clip.
    uint8_t* p = s.rows;
    for (int64_t y = top; y <= last; ++y) {
        uint8_t* row = y >= first ? pixels + y * pitch : nullptr;
        // A broken row ends the drawing; rows written before it stay.
        if (!DecodeRow(&p, s.end, row, left, lo, hi, remap)) return;
    }
}

// The pitch comes from the caller, and the sprite's own rectangle serves as the column limits. The
// pane is used for its position and pixels; its edges are not tested.
int32_t DrawUnclipped(const Pane* pane, const SpriteTable* table, uint32_t index, int32_t x, int32_t y,
                      int32_t pitch, const uint8_t* remap)
{
    if (!pane || !pane->window || !pane->window->pixels) return RASTER_NO_WINDOW;
    SpriteFrame s;
    if (!GetSpriteFrame(table, index, &s)) return SPRITE_EMPTY;
    // SpriteEncode writes such a frame, 0, 0, -1, -1, when it finds no opaque pixel.
    if (s.x1 < s.x0 || s.y1 < s.y0) return SPRITE_EMPTY;
    // Summed in 64 bits, as a far-off position plus the frame offset could overflow 32.
    int64_t left = int64_t(pane->x0) + x + s.x0, top = int64_t(pane->y0) + y + s.y0;
    int64_t right = int64_t(pane->x0) + x + s.x1, bottom = int64_t(pane->y0) + y + s.y1;
    DrawRows(s, pane->window->pixels, pitch, left, top, top, bottom, left, right, remap);
    return 0;
}

// Problems are reported in a fixed order: a pane result first, then an empty sprite, then one
// wholly outside the clip.
int32_t DrawClipped(const Pane* pane, const SpriteTable* table, uint32_t index, int32_t x, int32_t y,
                    const uint8_t* remap)
{
    RasterClip c;
    int32_t r = RasterClipPane(pane, &c);
    if (r) return r;
    SpriteFrame s;
    if (!GetSpriteFrame(table, index, &s)) return SPRITE_EMPTY;
    if (s.x1 < s.x0 || s.y1 < s.y0) return SPRITE_EMPTY;
    int64_t px = int64_t(pane->x0) + x, py = int64_t(pane->y0) + y;
    int64_t left = px + s.x0, top = py + s.y0, right = px + s.x1, bottom = py + s.y1;
    if (right < c.cx0 || left > c.cx1 || bottom < c.cy0 || top > c.cy1) return SPRITE_OUTSIDE;
    if (left >= c.cx0 && right <= c.cx1 && top >= c.cy0 && bottom <= c.cy1)
        return DrawUnclipped(pane, table, index, x, y, c.pitch, remap);
    // Rows above the clip are decoded without drawing, rows below not at all.
    int64_t last = bottom < c.cy1 ? bottom : c.cy1;
    // The part common to sprite and clip; it cannot be empty, because the test for SPRITE_OUTSIDE
    // has already returned.
    int64_t lo = left > c.cx0 ? left : c.cx0, hi = right < c.cx1 ? right : c.cx1;
    DrawRows(s, c.pixels, c.pitch, left, top, c.cy0 > top ? c.cy0 : top, last, lo, hi, remap);
    return 0;
}

// The table SetRemapTable copied in; identity until then.
struct RemapTable {
    uint8_t map[256];
    RemapTable()
    {
        for (int i = 0; i < 256; ++i) map[i] = uint8_t(i);
    }
};
// SpriteRemapColours in the colour module reads this same table, so a change affects both drawing
// and rewriting.
RemapTable LibraryRemap;

}  // namespace

int32_t SpriteDrawUnclipped(const Pane* pane, const SpriteTable* table, uint32_t index, int32_t x,
                            int32_t y, int32_t pitch)
{
    return DrawUnclipped(pane, table, index, x, y, pitch, nullptr);
}

int32_t SpriteDraw(const Pane* pane, const SpriteTable* table, uint32_t index, int32_t x, int32_t y)
{
    return DrawClipped(pane, table, index, x, y, nullptr);
}

void SetRemapTable(const uint8_t* table)
{
    // Null keeps the current table; going back to no remapping takes an explicit identity table.
    // The source must hold 256 bytes and may be freed afterwards.
    if (table) memcpy(LibraryRemap.map, table, 256);
}

// Points at the live table, so a later SetRemapTable shows through a pointer fetched earlier.
const uint8_t* CurrentRemapTable() { return LibraryRemap.map; }

int32_t SpriteDrawRemap(const Pane* pane, const SpriteTable* table, uint32_t index, int32_t x, int32_t y)
{
    return DrawClipped(pane, table, index, x, y, LibraryRemap.map);
}

int32_t SpriteDrawRemapUnclipped(const Pane* pane, const SpriteTable* table, uint32_t index, int32_t x,
                                 int32_t y, int32_t pitch)
{
    return DrawUnclipped(pane, table, index, x, y, pitch, LibraryRemap.map);
}

// Wrapping 32-bit subtraction for the mirrored bounds, which start from the
// extreme values when a sprite has no runs.
static int32_t Mirror(int32_t centre, int32_t v)
{
    // Reflects v about centre: 110 about 100 gives 90.
    return int32_t(2u * uint32_t(centre) - uint32_t(v));
}

int32_t SpriteBounds(const SpriteTable* table, uint32_t index, int32_t x, int32_t y, uint32_t flags,
                     int32_t out[4])
{
    SpriteFrame s;
    if (!GetSpriteFrame(table, index, &s)) return SPRITE_EMPTY;
    // A frame without rows keeps these zeros, not the drawing point.
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (s.y1 >= s.y0) {
        // Extremes that the first drawn run replaces. If the frame has rows but none of them draws
        // a pixel, they reach the caller, so min > max has to be read as nothing drawn.
        minX = minY = INT32_MAX;
        maxX = maxY = INT32_MIN;
        uint8_t* p = s.rows;
        for (int64_t r = s.y0; r <= s.y1; ++r) {
            int64_t left = int64_t(x) + s.x0, rowY = int64_t(y) + r;
            bool whole = ForEachRun(&p, s.end, [&](int64_t at, int64_t n, bool, const uint8_t*) {
                if (left + at < minX) minX = int32_t(left + at);
                // One past the run's last pixel, which makes the x maximum exclusive while the y
                // maximum is inclusive.
                if (left + at + n > maxX) maxX = int32_t(left + at + n);
                if (rowY < minY) minY = int32_t(rowY);
                if (rowY > maxY) maxY = int32_t(rowY);
            });
            // The bounds then cover the runs decoded up to the broken row, and the result is still
            // 0.
            if (!whole) break;
        }
    }
    // Mirroring swaps the ends: 10..20 about 0 becomes -20..-10, so the old maximum supplies the
    // new minimum. Both are computed before either is overwritten.
    if (flags & SPRITE_MIRROR_X) {
        int32_t a = Mirror(x, maxX), b = Mirror(x, minX);
        minX = a;
        maxX = b;
    }
    if (flags & SPRITE_MIRROR_Y) {
        int32_t a = Mirror(y, maxY), b = Mirror(y, minY);
        minY = a;
        maxY = b;
    }
    out[0] = minX;
    out[1] = minY;
    out[2] = maxX;
    out[3] = maxY;
    return 0;
}

uint32_t SpriteCount(const SpriteTable* table) { return table ? table->count : 0; }

uint32_t SpriteStoredSize(const SpriteTable* table, uint32_t index)
{
    SpriteFrame s;
    // For a record made by SpriteEncode this is the size of the source pane, which can be larger
    // than the drawn frame.
    return GetSpriteFrame(table, index, &s) ? ReadLe32(s.record) : 0;
}

uint32_t SpriteStoredOrigin(const SpriteTable* table, uint32_t index)
{
    SpriteFrame s;
    return GetSpriteFrame(table, index, &s) ? ReadLe32(s.record + 4) : 0;
}

uint32_t SpriteOrigin(const SpriteTable* table, uint32_t index)
{
    SpriteFrame s;
    if (!GetSpriteFrame(table, index, &s)) return 0;
    // The mask keeps the sign bits of a negative y0 out of the x half: x0 = -3 and y0 = -2 give
    // 0xFFFDFFFE.
    return (uint32_t(s.x0) << 16) | (uint32_t(s.y0) & 0xFFFF);
}
