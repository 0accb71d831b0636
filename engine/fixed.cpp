// Fixed-point arithmetic and angles: rounded products and quotients, square
// root, table sine/cosine/tangent, pseudo-angles, lengths and normalisation.
#include "engine/fixed.h"

#include <cmath>

// The biased angle -8 + 8 = 0 matches cos 0 = 1, sin 0 = 0.
SinCosCache SinCos = {0, 0, FIXED30_ONE};

namespace {

uint32_t Magnitude(int32_t v) { return FixedMagnitude(v); }

// Ratio of two magnitudes with num <= den (so at most 1.0), rounded as
// FixedDiv; works on the full unsigned range, INT32_MIN's magnitude included.
int32_t Ratio(uint32_t num, uint32_t den) {
    return FixedRoundedQuotient(num >> 16, num << 16, den, false);
}

// Converts a non-negative double-precision 16.16 value, rounding half up;
// lengths beyond the 16.16 range saturate instead of becoming garbage.
int32_t LengthToFixed(double length) {
    const double raw = length * 65536.0 + 0.5;
    if (!(raw < 2147483648.0)) return INT32_MAX;
    return static_cast<int32_t>(raw);
}

}  // namespace

int32_t FixedSqrt(int32_t v) {
    if (v < 2) return v;
    // Newton's iteration for the root of v * 65536 must start at or above the
    // root to descend monotonically; v >> 1 is high enough from 4.0 upward,
    // and 2.0 is above the root of anything smaller.
    uint32_t x = static_cast<uint32_t>(v) >> 1;
    if (x < 0x20000u) x = 0x20000u;
    for (;;) {
        const uint32_t next =
            (x + static_cast<uint32_t>(FixedDiv(v, static_cast<int32_t>(x)))) >> 1;
        if (next >= x) return static_cast<int32_t>(x);
        x = next;
    }
}

void SinCosLookup(int32_t angle) {
    // The bias of 8 raw units moves exact quadrant boundaries (90 degrees...)
    // into the next quadrant; every machine must do the same.
    int32_t a = WrapAdd(angle, 8);
    // Same result as adding 360 while below 0 and subtracting 360 while above
    // 360 (so 360 itself stays), without the loop for large angles.
    if (a < 0) {
        a %= ANGLE_360;
        if (a < 0) a += ANGLE_360;
    } else if (a > ANGLE_360) {
        a %= ANGLE_360;
        if (a == 0) a = ANGLE_360;
    }
    if (a == SinCos.angle) return;
    SinCos.angle = a;

    int32_t b;
    bool negCos;
    bool negSin;
    if (a <= ANGLE_90) {
        b = a; negCos = false; negSin = false;
    } else if (a <= ANGLE_180) {
        b = ANGLE_180 - a; negCos = true; negSin = false;
    } else if (a <= ANGLE_270) {
        b = a - ANGLE_180; negCos = true; negSin = true;
    } else {
        b = ANGLE_360 - a; negCos = false; negSin = true;
    }
    const int i = b >> 12;  // 1/16-degree steps, 0 .. 1440
    const int32_t c = CosTable[i];
    const int32_t s = CosTable[COS_TABLE_SIZE - 1 - i];
    SinCos.cosine = negCos ? -c : c;
    SinCos.sine = negSin ? -s : s;
}

int32_t FixedSin(int32_t angle) {
    SinCosLookup(angle);
    return SinCos.sine;
}

int32_t FixedCos(int32_t angle) {
    SinCosLookup(angle);
    return SinCos.cosine;
}

int32_t FixedTan(int32_t angle) {
    SinCosLookup(angle);
    const int32_t s = SinCos.sine;
    const int32_t c = SinCos.cosine;
    if (c == 0) return s > 0 ? INT32_MAX : static_cast<int32_t>(0x80000001u);
    // A ratio above 32768 does not fit 16.16: saturate by the quadrant's sign.
    const int64_t cHigh = c >> 14;
    const int64_t sHigh = s >> 14;
    const int64_t absC = cHigh < 0 ? -cHigh : cHigh;
    const int64_t absS = sHigh < 0 ? -sHigh : sHigh;
    if (Magnitude(c) < 0x40000000u && (absC << 15) < absS) {
        return (s > 0) == (c > 0) ? INT32_MAX : static_cast<int32_t>(0x80000001u);
    }
    return FixedDiv(s, c);
}

int32_t PseudoAngle(int32_t x, int32_t y) {
    const uint32_t ax = Magnitude(x);
    const uint32_t ay = Magnitude(y);
    if (x == 0 && y == 0) return -1;
    if (y == 0) return x > 0 ? 0 : 4 * FIXED_ONE;
    if (x == 0) return y > 0 ? 2 * FIXED_ONE : 6 * FIXED_ONE;
    if (x > 0 && y > 0) return ay < ax ? Ratio(ay, ax) : 2 * FIXED_ONE - Ratio(ax, ay);
    if (x < 0 && y > 0) return ay > ax ? 2 * FIXED_ONE + Ratio(ax, ay) : 4 * FIXED_ONE - Ratio(ay, ax);
    if (x < 0) return ay >= ax ? 6 * FIXED_ONE - Ratio(ax, ay) : 4 * FIXED_ONE + Ratio(ay, ax);
    return ay > ax ? 6 * FIXED_ONE + Ratio(ax, ay) : 8 * FIXED_ONE - Ratio(ay, ax);
}

int32_t SignedPseudoAngle(int32_t a, int32_t b) {
    const uint32_t A = Magnitude(a);
    const uint32_t B = Magnitude(b);
    if (a == 0) return b < 0 ? 4 * FIXED_ONE : 0;
    if (b == 0) return a > 0 ? 2 * FIXED_ONE : -2 * FIXED_ONE;
    if (a > 0 && b > 0) return A < B ? Ratio(A, B) : 2 * FIXED_ONE - Ratio(B, A);
    if (a > 0) return A > B ? 2 * FIXED_ONE + Ratio(B, A) : 4 * FIXED_ONE - Ratio(A, B);
    if (b > 0) return A <= B ? -Ratio(A, B) : Ratio(B, A) - 2 * FIXED_ONE;
    return A >= B ? -2 * FIXED_ONE - Ratio(B, A) : Ratio(A, B) - 4 * FIXED_ONE;
}

int32_t VectorHeading(int32_t a, int32_t b) {
    return FixedMul(SignedPseudoAngle(a, b), ANGLE_45);
}

void FaceCameraAngles(const VECTOR* v, int32_t* yaw, int32_t* pitch, int32_t* view) {
    const int32_t h = PseudoAngle(v->z, v->x);
    // A vertical vector has no heading (h = -1); it counts as heading 0 so
    // that looking straight down reaches the last view instead of the first.
    const int32_t hs = h < 0 ? 0 : h >> 14;  // 0 .. 32
    if (yaw) *yaw = WrapAdd(VectorHeading(v->x, v->z), ANGLE_180);

    const double x = v->x / 65536.0;
    const double z = v->z / 65536.0;
    const int32_t d16 = LengthToFixed(std::sqrt(x * x + z * z));

    const int32_t e = PseudoAngle(v->y, d16);  // 0 .. 4.0 (-1 for the zero vector)
    if (pitch) *pitch = WrapSub(ANGLE_90, FixedMul(e, ANGLE_45));

    const int32_t p = e >> 15;  // pitch band 0 .. 8
    if (p == 0 && yaw) *yaw = 0;  // seen along the y axis the yaw means nothing
    if (view) {
        const int32_t banded = static_cast<int32_t>(static_cast<uint32_t>(p) << 5) | hs;
        int32_t index = banded - 31;
        if (index < 0) index = 0;
        if (index > 225) index = 225;
        *view = index;
    }
}

int32_t PointsDiffer(const VECTOR* p, const VECTOR* q, int32_t tol) {
    const int32_t d[3] = {WrapSub(p->x, q->x), WrapSub(p->y, q->y), WrapSub(p->z, q->z)};
    for (int32_t di : d) {
        const int64_t mag = di < 0 ? -static_cast<int64_t>(di) : di;
        if (mag > tol) return 1;
    }
    return 0;
}

int32_t VectorLength(const VECTOR* v) {
    const double x = v->x / 65536.0;
    const double y = v->y / 65536.0;
    const double z = v->z / 65536.0;
    return LengthToFixed(std::sqrt(x * x + y * y + z * z));
}

int32_t FastLength(const VECTOR* v) {
    // Signed 32-bit magnitudes, comparisons and sums as the estimate has
    // always made them (the magnitude of -32768.0 stays negative): beyond
    // about 16384.0 per component the sums wrap.
    const int32_t ax = v->x < 0 ? WrapNeg(v->x) : v->x;
    const int32_t ay = v->y < 0 ? WrapNeg(v->y) : v->y;
    const int32_t az = v->z < 0 ? WrapNeg(v->z) : v->z;
    const int32_t m = ax > ay ? ax : ay;
    const int32_t n = ax > ay ? ay : ax;
    if (az <= m) return WrapAdd(m, WrapAdd(az, n) >> 2);
    return WrapAdd(az, WrapAdd(m, n) >> 2);
}

int32_t FastDistance(const VECTOR* p, const VECTOR* q) {
    const VECTOR d = {WrapSub(p->x, q->x), WrapSub(p->y, q->y), WrapSub(p->z, q->z)};
    return FastLength(&d);
}

namespace {

int32_t NormalizeBy(VECTOR* v, int32_t length) {
    if (length < 6554) return 0;  // shorter than 0.1: no reliable direction
    const int32_t r = FixedReciprocal(length);
    v->x = FixedMul(v->x, r);
    v->y = FixedMul(v->y, r);
    v->z = FixedMul(v->z, r);
    return -1;
}

}  // namespace

int32_t NormalizeVector(VECTOR* v) {
    return NormalizeBy(v, VectorLength(v));
}

int32_t NormalizeVectorFast(VECTOR* v) {
    return NormalizeBy(v, FastLength(v));
}
