#include "engine/sprite.h"

#include <cstring>

#include "engine/byte_read.h"
#include "engine/raster.h"

int32_t SpriteTableLoad(SpriteTable* table, const uint8_t* image, uint32_t bytes)
{
    if (!table || !image || bytes < SPRITE_TABLE_HEADER) return 0;
    uint32_t count = ReadLe32(image + 4);
    if (count > (bytes - SPRITE_TABLE_HEADER) / SPRITE_ENTRY_BYTES) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = image + SPRITE_TABLE_HEADER + i * SPRITE_ENTRY_BYTES;
        uint32_t record = ReadLe32(e), colours = ReadLe32(e + 4);
        if (record > bytes || bytes - record < SPRITE_RECORD_HEADER) return 0;
        if (colours) {
            if (colours > bytes || bytes - colours < 4) return 0;
            uint32_t n = ReadLe32(image + colours);
            if (n > (bytes - colours - 4) / 4) return 0;
        }
    }
    table->image = image;
    table->bytes = bytes;
    table->count = count;
    return 1;
}

namespace {

// A sprite record with its frame read out; rows start at `rows`.
struct Sprite {
    int32_t x0, y0, x1, y1;
    const uint8_t* rows;
    const uint8_t* end;  // end of the table image
    uint32_t storedSize, storedOrigin;
};

bool GetSprite(const SpriteTable* t, uint32_t index, Sprite* s)
{
    if (!t || !t->image || index >= t->count) return false;
    const uint8_t* rec = t->image + ReadLe32(t->image + SPRITE_TABLE_HEADER + index * SPRITE_ENTRY_BYTES);
    s->storedSize = ReadLe32(rec);
    s->storedOrigin = ReadLe32(rec + 4);
    s->x0 = int32_t(ReadLe32(rec + 8));
    s->y0 = int32_t(ReadLe32(rec + 12));
    s->x1 = int32_t(ReadLe32(rec + 16));
    s->y1 = int32_t(ReadLe32(rec + 20));
    s->rows = rec + SPRITE_RECORD_HEADER;
    s->end = t->image + t->bytes;
    return true;
}

// Decodes one row from *p, writing the pixels whose column lies in lo..hi
// into `row` (Window row start, or null to only pass over the row); the row
// starts at column x. False when the data ends before the row does.
bool DecodeRow(const uint8_t** p, const uint8_t* end, uint8_t* row, int64_t x, int64_t lo, int64_t hi)
{
    const uint8_t* q = *p;
    for (;;) {
        if (q >= end) return false;
        uint8_t c = *q++;
        if (c == SPRITE_ROW_END) break;
        if (q >= end) return false;
        if (c == SPRITE_ROW_SKIP) {
            x += *q++;
            continue;
        }
        int64_t n = c >> 1;
        const uint8_t* literal = nullptr;
        uint8_t colour = 0;
        if (c & 1) {
            if (end - q < n) return false;
            literal = q;
            q += n;
        } else {
            colour = *q++;
        }
        if (row) {
            // The inside part of the run; a copy still consumed all its bytes.
            int64_t from = x > lo ? x : lo, to = x + n - 1 < hi ? x + n - 1 : hi;
            if (from <= to) {
                if (literal) memcpy(row + from, literal + (from - x), size_t(to - from + 1));
                else memset(row + from, colour, size_t(to - from + 1));
            }
        }
        x += n;
    }
    *p = q;
    return true;
}

// Draws rows first..last (Window rows) of a sprite whose first row lies on
// Window row `top` and starts at column `left`; columns kept to lo..hi.
void DrawRows(const Sprite& s, uint8_t* pixels, int64_t pitch, int64_t left, int64_t top, int64_t first,
              int64_t last, int64_t lo, int64_t hi)
{
    const uint8_t* p = s.rows;
    for (int64_t y = top; y <= last; ++y) {
        uint8_t* row = y >= first ? pixels + y * pitch : nullptr;
        if (!DecodeRow(&p, s.end, row, left, lo, hi)) return;
    }
}

}  // namespace

int32_t SpriteDrawUnclipped(const Pane* pane, const SpriteTable* table, uint32_t index, int32_t x,
                            int32_t y, int32_t pitch)
{
    if (!pane || !pane->window || !pane->window->pixels) return RASTER_NO_WINDOW;
    Sprite s;
    if (!GetSprite(table, index, &s)) return SPRITE_EMPTY;
    if (s.x1 < s.x0 || s.y1 < s.y0) return SPRITE_EMPTY;
    int64_t left = int64_t(pane->x0) + x + s.x0, top = int64_t(pane->y0) + y + s.y0;
    int64_t right = int64_t(pane->x0) + x + s.x1, bottom = int64_t(pane->y0) + y + s.y1;
    DrawRows(s, pane->window->pixels, pitch, left, top, top, bottom, left, right);
    return 0;
}

int32_t SpriteDraw(const Pane* pane, const SpriteTable* table, uint32_t index, int32_t x, int32_t y)
{
    RasterClip c;
    int32_t r = RasterClipPane(pane, &c);
    if (r) return r;
    Sprite s;
    if (!GetSprite(table, index, &s)) return SPRITE_EMPTY;
    if (s.x1 < s.x0 || s.y1 < s.y0) return SPRITE_EMPTY;
    int64_t px = int64_t(pane->x0) + x, py = int64_t(pane->y0) + y;
    int64_t left = px + s.x0, top = py + s.y0, right = px + s.x1, bottom = py + s.y1;
    if (right < c.cx0 || left > c.cx1 || bottom < c.cy0 || top > c.cy1) return SPRITE_OUTSIDE;
    if (left >= c.cx0 && right <= c.cx1 && top >= c.cy0 && bottom <= c.cy1)
        return SpriteDrawUnclipped(pane, table, index, x, y, c.pitch);
    // Rows above the clip are decoded without drawing, rows below not at all.
    int64_t last = bottom < c.cy1 ? bottom : c.cy1;
    int64_t lo = left > c.cx0 ? left : c.cx0, hi = right < c.cx1 ? right : c.cx1;
    DrawRows(s, c.pixels, c.pitch, left, top, c.cy0 > top ? c.cy0 : top, last, lo, hi);
    return 0;
}

// Wrapping 32-bit subtraction for the mirrored bounds, which start from the
// extreme values when a sprite has no runs.
static int32_t Mirror(int32_t centre, int32_t v)
{
    return int32_t(2u * uint32_t(centre) - uint32_t(v));
}

int32_t SpriteBounds(const SpriteTable* table, uint32_t index, int32_t x, int32_t y, uint32_t flags,
                     int32_t out[4])
{
    Sprite s;
    if (!GetSprite(table, index, &s)) return SPRITE_EMPTY;
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (s.y1 >= s.y0) {
        minX = minY = INT32_MAX;
        maxX = maxY = INT32_MIN;
        const uint8_t* p = s.rows;
        for (int64_t r = s.y0; r <= s.y1; ++r) {
            int64_t col = int64_t(x) + s.x0, rowY = int64_t(y) + r;
            bool ok = true;
            for (;;) {
                if (p >= s.end) { ok = false; break; }
                uint8_t c = *p++;
                if (c == SPRITE_ROW_END) break;
                if (p >= s.end) { ok = false; break; }
                if (c == SPRITE_ROW_SKIP) {
                    col += *p++;
                    continue;
                }
                int64_t n = c >> 1;
                if (c & 1) {
                    if (s.end - p < n) { ok = false; break; }
                    p += n;
                } else {
                    ++p;
                }
                if (col < minX) minX = int32_t(col);
                if (col + n > maxX) maxX = int32_t(col + n);
                if (rowY < minY) minY = int32_t(rowY);
                if (rowY > maxY) maxY = int32_t(rowY);
                col += n;
            }
            if (!ok) break;
        }
    }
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
    Sprite s;
    return GetSprite(table, index, &s) ? s.storedSize : 0;
}

uint32_t SpriteStoredOrigin(const SpriteTable* table, uint32_t index)
{
    Sprite s;
    return GetSprite(table, index, &s) ? s.storedOrigin : 0;
}

uint32_t SpriteOrigin(const SpriteTable* table, uint32_t index)
{
    Sprite s;
    if (!GetSprite(table, index, &s)) return 0;
    return (uint32_t(s.x0) << 16) | (uint32_t(s.y0) & 0xFFFF);
}
