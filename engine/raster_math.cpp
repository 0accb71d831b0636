/*
 * Computes sines and cosines from a quarter-turn cosine table and uses them to scale and rotate
 * points in 16.16 arithmetic.
 */
#include "engine/raster_math.h"

#include "engine/fixed.h"

void CosSin(int32_t tenths, int32_t* cosine, int32_t* sine)
{
    int32_t a = tenths % 3600;
    if (a < 0) a += 3600;
    const int32_t* t = CosTableTenths;
    int32_t c, s;
    // Each quarter turn is folded onto 0..900. For 1200, the cosine is -t[600] and the sine is
    // t[300].
    if (a <= 900) {
        c = t[a];
        s = t[900 - a];
    } else if (a <= 1800) {
        c = -t[1800 - a];
        s = t[a - 900];
    } else if (a <= 2700) {
        c = -t[a - 1800];
        s = -t[2700 - a];
    } else {
        c = t[3600 - a];
        s = -t[a - 2700];
    }
    *cosine = c;
    *sine = s;
}

void FixedMulTo(int32_t a, int32_t b, int32_t* out) { *out = FixedMul(a, b); }

// Going through uint32_t makes overflow wrap, where signed overflow would be undefined.
static int32_t Add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
static int32_t Sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

void RotateScalePoint(RasterPoint* out, const RasterPoint* point, const RasterPoint* centre, int32_t tenths,
                      int32_t scaleX, int32_t scaleY)
{
    int32_t c, s;
    CosSin(tenths, &c, &s);
    int32_t dx = FixedMul(Sub(point->x, centre->x), scaleX);
    int32_t dy = FixedMul(Sub(point->y, centre->y), scaleY);
    int32_t rx = Sub(FixedMul(dx, c), FixedMul(dy, s));
    int32_t ry = Add(FixedMul(dx, s), FixedMul(dy, c));
    // The point is fully read before this write, so out may be the same object as point.
    out->x = Add(centre->x, rx);
    out->y = Add(centre->y, ry);
}
