// Angle and point helpers of the 2D raster library: cosine and sine in
// tenths of a degree, and rotating and scaling a point about a centre.
#ifndef ENGINE_RASTER_MATH_H
#define ENGINE_RASTER_MATH_H

#include <cstdint>

enum { COS_TABLE_TENTHS = 901 };

// Entry i = cos(i / 10 degree) x 65536 rounded, i = 0..900.
extern const int32_t CosTableTenths[COS_TABLE_TENTHS];

struct RasterPoint {
    int32_t x, y;
};

// 16.16 cosine and sine of an angle in tenths of a degree (any value; it
// is brought into 0..3600 first).
void CosSin(int32_t tenths, int32_t* cosine, int32_t* sine);
// *out = FixedMul(a, b).
void FixedMulTo(int32_t a, int32_t b, int32_t* out);
// The point's offset from the centre, scaled by the 16.16 factors and then
// rotated by the angle (tenths of a degree), plus the centre.
void RotateScalePoint(RasterPoint* out, const RasterPoint* point, const RasterPoint* centre, int32_t tenths,
                      int32_t scaleX, int32_t scaleY);

#endif
