// Rotated and scaled sprite drawing through a scratch picture.
#include <cstring>

#include "engine/fixed.h"
#include "engine/raster.h"
#include "engine/raster_math.h"
#include "engine/sprite_library.h"
#include "engine/sprite_record.h"

// Frames this wide keep every corner in 16.16.
static const int32_t kMaxFrameCoordinate = 16383;

static bool InRange(int32_t v) { return v >= -kMaxFrameCoordinate && v <= kMaxFrameCoordinate; }

// 32-bit wrapping arithmetic for the mapped coordinates.
static int32_t Wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
// The unsigned detour makes an overflow wrap, where signed overflow would be undefined.
static int32_t Sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
static int32_t Add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

int32_t SpriteDrawTransformed(const Pane* pane, const SpriteTable* table, uint32_t index, int32_t x, int32_t y,
                              uint8_t* scratch, uint32_t scratchBytes, int32_t tenths, int32_t scaleX,
                              int32_t scaleY, uint32_t flags)
{
    // An unturned, unscaled draw never touches the scratch, so a null buffer is accepted here.
    if (tenths == 0 && scaleX == 0x10000 && scaleY == 0x10000) return SpriteDraw(pane, table, index, x, y);
    RasterClip c;
    int32_t r = RasterClipPane(pane, &c);
    if (r) return r;
    SpriteFrame s;
    if (!GetSpriteFrame(table, index, &s) || s.x1 < s.x0 || s.y1 < s.y0 || scaleX == 0 || scaleY == 0)
        return SPRITE_EMPTY;
    // The limit keeps the corner products below in 32 bits: (16383 + 1) * 0x10000 is 2^30.
    if (!InRange(s.x0) || !InRange(s.x1) || !InRange(s.y0) || !InRange(s.y1) || !scratch) return SPRITE_NO_ROOM;
    int64_t w = int64_t(s.x1) - s.x0 + 1, h = int64_t(s.y1) - s.y0 + 1;
    if (w * h > scratchBytes) return SPRITE_NO_ROOM;

    // The scratch holds the frame tightly, w bytes to a row, with the frame's corner at pixel 0. A
    // frame from -5 to 4 is 10 wide and is drawn at 5. When the scratch is already filled, the
    // remap flag has no effect.
    if (!(flags & SPRITE_SCRATCH_READY)) {
        memset(scratch, 255, size_t(w * h));
        Window sw{scratch, int32_t(w - 1), int32_t(h - 1), 0, nullptr};
        Pane sp{&sw, 0, 0, int32_t(w - 1), int32_t(h - 1)};
        if (flags & SPRITE_THROUGH_REMAP) SpriteDrawRemap(&sp, table, index, -s.x0, -s.y0);
        else SpriteDraw(&sp, table, index, -s.x0, -s.y0);
    }

    // The transformed frame's box, from its four corners (16.16, about the
    // drawing point).
    const RasterPoint centre{0, 0};
    // The far edges use x1 + 1 and y1 + 1 because the last pixel covers a whole unit.
    const int32_t cx[2] = {s.x0 * 0x10000, (s.x1 + 1) * 0x10000}, cy[2] = {s.y0 * 0x10000, (s.y1 + 1) * 0x10000};
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    // Bit 0 of i picks the x edge and bit 1 the y edge; after a turn or a negative scale, any
    // corner can be the extreme one.
    for (int i = 0; i < 4; ++i) {
        RasterPoint p{cx[i & 1], cy[i >> 1]}, q;
        RotateScalePoint(&q, &p, &centre, tenths, scaleX, scaleY);
        if (q.x < minX) minX = q.x;
        if (q.x > maxX) maxX = q.x;
        if (q.y < minY) minY = q.y;
        if (q.y > maxY) maxY = q.y;
    }
    int64_t px = int64_t(pane->x0) + x, py = int64_t(pane->y0) + y;
    // One spare pixel on each side allows for rounding; the frame test in the loop drops the
    // surplus.
    int64_t left = px + (minX >> 16) - 1, right = px + (maxX >> 16) + 1;
    int64_t top = py + (minY >> 16) - 1, bottom = py + (maxY >> 16) + 1;
    if (left < c.cx0) left = c.cx0;
    if (right > c.cx1) right = c.cx1;
    if (top < c.cy0) top = c.cy0;
    if (bottom > c.cy1) bottom = c.cy1;
    if (left > right || top > bottom) return SPRITE_OUTSIDE;

    // Each pane pixel's centre mapped back: turned by minus the angle, then
    // divided by the scales.
    int32_t cosine, sine;
    CosSin(-tenths, &cosine, &sine);
    for (int64_t wy = top; wy <= bottom; ++wy) {
        // Adding 0x8000 samples at the pixel's centre, half a unit in.
        int32_t ry = Wrap((wy - py) * 0x10000 + 0x8000);
        for (int64_t wx = left; wx <= right; ++wx) {
            int32_t rx = Wrap((wx - px) * 0x10000 + 0x8000);
            int32_t u = Sub(FixedMul(rx, cosine), FixedMul(ry, sine));
            int32_t v = Add(FixedMul(rx, sine), FixedMul(ry, cosine));
            // The shift rounds down, so -0.5 becomes -1 and, with x0 at 0, is rejected instead of
            // landing in column 0.
            int64_t col = int64_t(FixedDiv(u, scaleX) >> 16) - s.x0;
            int64_t row = int64_t(FixedDiv(v, scaleY) >> 16) - s.y0;
            // This test also keeps the scratch read inside its w * h bytes.
            if (col < 0 || col >= w || row < 0 || row >= h) continue;
            uint8_t p = scratch[row * w + col];
            if (p != 255) c.pixels[wy * c.pitch + wx] = p;
        }
    }
    return 0;
}
