// Encoding a pane's pixels into one run-length sprite record.
#include <cstring>

#include "engine/raster.h"
#include "engine/sprite_library.h"

namespace {

// Appends bytes while they fit; counts them all.
struct RecordOut {
    uint8_t* out;
    uint32_t capacity;
    uint64_t size = 0;
    void Byte(uint8_t b)
    {
        if (out && size < capacity) out[size] = b;
        ++size;
    }
    void Word(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) Byte(uint8_t(v >> (8 * i)));
    }
};

// Codes of one row from..to (inclusive): fills for three or more equal
// pixels, copies otherwise, skips over transparent ones; trailing
// transparent pixels need no codes.
void EncodeRow(RecordOut* o, const uint8_t* row, int64_t from, int64_t to, uint8_t transparent)
{
    while (to >= from && row[to] == transparent) --to;
    int64_t x = from;
    while (x <= to) {
        int64_t n = 0;
        if (row[x] == transparent) {
            while (x + n <= to && row[x + n] == transparent && n < 255) ++n;
            o->Byte(SPRITE_ROW_SKIP);
            o->Byte(uint8_t(n));
        } else {
            while (x + n <= to && row[x + n] == row[x] && n < 127) ++n;
            if (n >= 3) {
                o->Byte(uint8_t(2 * n));
                o->Byte(row[x]);
            } else {
                n = 0;
                while (x + n <= to && n < 127 && row[x + n] != transparent &&
                       !(x + n + 2 <= to && row[x + n] == row[x + n + 1] && row[x + n] == row[x + n + 2]))
                    ++n;
                o->Byte(uint8_t(2 * n + 1));
                for (int64_t i = 0; i < n; ++i) o->Byte(row[x + i]);
            }
        }
        x += n;
    }
    o->Byte(SPRITE_ROW_END);
}

}  // namespace

int32_t SpriteEncode(const Pane* pane, uint8_t transparent, int32_t originX, int32_t originY, uint8_t* out,
                     uint32_t capacity)
{
    RasterClip c;
    int32_t r = RasterClipPane(pane, &c);
    if (r) return r;
    // The frame: the box of the opaque pixels, in pane-relative columns and rows.
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    for (int64_t y = c.cy0; y <= c.cy1; ++y)
        for (int64_t x = c.cx0; x <= c.cx1; ++x)
            if (c.pixels[y * c.pitch + x] != transparent) {
                if (x < minX) minX = x;
                if (x > maxX) maxX = x;
                if (y < minY) minY = y;
                if (y > maxY) maxY = y;
            }
    RecordOut o{out, capacity};
    o.Word((uint32_t(pane->x1 - pane->x0) << 16) | (uint32_t(pane->y1 - pane->y0) & 0xFFFF));
    o.Word((uint32_t(originX) << 16) | (uint32_t(originY) & 0xFFFF));
    if (maxX < minX) {
        // x1 < x0 and y1 < y0: an empty sprite without rows.
        o.Word(0);
        o.Word(0);
        o.Word(0xFFFFFFFFu);
        o.Word(0xFFFFFFFFu);
    } else {
        int64_t ox = int64_t(pane->x0) + originX, oy = int64_t(pane->y0) + originY;
        o.Word(uint32_t(minX - ox));
        o.Word(uint32_t(minY - oy));
        o.Word(uint32_t(maxX - ox));
        o.Word(uint32_t(maxY - oy));
        for (int64_t y = minY; y <= maxY; ++y) EncodeRow(&o, c.pixels + y * c.pitch, minX, maxX, transparent);
    }
    if (o.size > INT32_MAX) return SPRITE_NO_ROOM;
    if (out && o.size > capacity) return SPRITE_NO_ROOM;
    return int32_t(o.size);
}
