// Fixed-point arithmetic and angles.
//
// Formats (all signed 32-bit words):
//   16.16  0x10000 is 1.0: positions, distances, velocities, matrix entries.
//   2.30   0x40000000 is 1.0: sines and cosines; >> 14 turns one into 16.16.
//   angle  16.16 degrees: 0x5A0000 is 90, 0x1680000 is 360.
//   pseudo-angle  16.16, linear in the component ratio inside each octant,
//          2.0 per quarter turn (1.0 at 45 degrees).
//
// Every machine of a network game must compute alike, so all rounding is
// fixed here and everything else computes through these primitives.
#ifndef ENGINE_FIXED_H
#define ENGINE_FIXED_H

#include <cstdint>

// Three consecutive 16.16 words.
struct VECTOR {
    int32_t x;
    int32_t y;
    int32_t z;
};
static_assert(sizeof(VECTOR) == 12, "VECTOR is three words");

const int32_t FIXED_ONE = 0x10000;          // 1.0 in 16.16
const int32_t FIXED30_ONE = 0x40000000;     // 1.0 in 2.30
const int32_t ANGLE_45 = 0x2D0000;
const int32_t ANGLE_90 = 0x5A0000;
const int32_t ANGLE_180 = 0xB40000;
const int32_t ANGLE_270 = 0x10E0000;
const int32_t ANGLE_360 = 0x1680000;

// Quarter-wave cosine table in 1/16-degree steps: entry i is cos(i/16 degree)
// rounded to six decimals, then times 2^30 rounded to nearest.
const int COS_TABLE_SIZE = 1441;
extern const int32_t CosTable[COS_TABLE_SIZE];

// The one-entry cache of the sine/cosine lookup: callers ask for the sine and
// the cosine of one angle in turn, so the second lookup is free.
struct SinCosCache {
    int32_t angle;   // last normalised (biased) angle, 0 .. 360 degrees
    int32_t sine;    // 2.30
    int32_t cosine;  // 2.30
};
extern SinCosCache SinCos;

// 32-bit wrapping arithmetic without signed overflow.
inline int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapNeg(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

// Products: the full 64-bit product, rounded (halves toward plus infinity),
// low 32 bits kept (results beyond 32 bits wrap). Inline: the pipeline and
// the physics call them per vertex and per edge, thousands of times a frame.
inline int32_t FixedLow32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}
inline int32_t FixedMul(int32_t a, int32_t b) {  // 16.16
    return FixedLow32((static_cast<int64_t>(a) * b + 0x8000) >> 16);
}
inline int32_t FixedMulHigh(int32_t a, int32_t b) {  // a*b / 2^32
    return FixedLow32((static_cast<int64_t>(a) * b + 0x80000000ll) >> 32);
}
inline int32_t FixedMul30(int32_t a, int32_t b) {  // 2.30
    return FixedLow32((static_cast<int64_t>(a) * b + 0x20000000) >> 30);
}

inline uint32_t FixedMagnitude(int32_t v) {
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

// The 64-by-32 division (hi:lo) / d = q remainder r, for hi < d, where the
// quotient fits 32 bits: one divide instruction on x86 instead of the
// compiler's 64-bit runtime routine.
inline void FixedDivide64(uint32_t hi, uint32_t lo, uint32_t d, uint32_t* q, uint32_t* r) {
#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
    __asm__("divl %4" : "=a"(*q), "=d"(*r) : "a"(lo), "d"(hi), "rm"(d) : "cc");
#else
    const uint64_t n = (static_cast<uint64_t>(hi) << 32) | lo;
    *q = static_cast<uint32_t>(n / d);
    *r = static_cast<uint32_t>(n % d);
#endif
}

// The low 32 bits of the quotient (hi:lo) / d, d > 0: the quotient's bits
// above 32 are (hi / d), so hi % d in their place leaves a 64-by-32 division
// whose quotient fits. At most one 32-bit and one 64-by-32 divide.
inline uint32_t FixedQuotientLow32(uint32_t hi, uint32_t lo, uint32_t d) {
    if (hi >= d) hi %= d;
    uint32_t q, r;
    FixedDivide64(hi, lo, d, &q, &r);
    return q;
}

// Rounded quotient of the magnitudes (hi:lo) / d, halves away from zero,
// with the sign applied; anything that does not fit a signed 32-bit word
// saturates to INT32_MAX or INT32_MIN by the sign (0/0 gives 0).
inline int32_t FixedRoundedQuotient(uint32_t hi, uint32_t lo, uint32_t d, bool negative) {
    if (d == 0) {
        if ((hi | lo) == 0) return 0;
        return negative ? INT32_MIN : INT32_MAX;
    }
    // hi >= d: the quotient needs more than 32 bits, beyond either limit.
    if (hi >= d) return negative ? INT32_MIN : INT32_MAX;
    uint32_t q, r;
    FixedDivide64(hi, lo, d, &q, &r);
    // r >= ceil(d / 2) rounds up; q + 1 may reach 2^32.
    const uint64_t rounded = static_cast<uint64_t>(q) + (r > (d >> 1) + (d & 1u) - 1u ? 1u : 0u);
    if (negative) {
        if (rounded > 0x80000000ull) return INT32_MIN;
        return static_cast<int32_t>(0u - static_cast<uint32_t>(rounded));
    }
    if (rounded > 0x7FFFFFFFull) return INT32_MAX;
    return static_cast<int32_t>(rounded);
}

// Quotients round to nearest, halves away from zero. A zero divisor or a
// quotient that does not fit saturates to INT32_MAX or INT32_MIN by the sign
// of the result (0/0 gives 0).
inline int32_t FixedDiv(int32_t a, int32_t b) {  // 16.16: (|a| << 16) / |b|
    const uint32_t m = FixedMagnitude(a);
    return FixedRoundedQuotient(m >> 16, m << 16, FixedMagnitude(b), (a < 0) != (b < 0));
}
inline int32_t FixedReciprocal(int32_t x) {  // 1/x, 16.16: 2^32 / |x|
    return FixedRoundedQuotient(1, 0, FixedMagnitude(x), x < 0);
}
inline int32_t FixedDiv30(int32_t a, int32_t b) {  // 2.30: (|a| << 30) / |b|
    const uint32_t m = FixedMagnitude(a);
    return FixedRoundedQuotient(m >> 2, m << 30, FixedMagnitude(b), (a < 0) != (b < 0));
}
inline int32_t FixedReciprocal30(int32_t x) {  // 1/x of a 16.16 x, in 2.30: 2^46 / |x|
    return FixedRoundedQuotient(0x4000, 0, FixedMagnitude(x), x < 0);
}

// Square root of a 16.16 value; values below 2 raw units come back unchanged.
int32_t FixedSqrt(int32_t v);

// Sine and cosine (2.30) of a 16.16-degree angle, through the cache.
void SinCosLookup(int32_t angle);
int32_t FixedSin(int32_t angle);
int32_t FixedCos(int32_t angle);
// Tangent in 16.16, saturated at 0x7FFFFFFF and 0x80000001.
int32_t FixedTan(int32_t angle);

// 0 .. 8.0 from +x toward +y; -1 for (0, 0).
int32_t PseudoAngle(int32_t x, int32_t y);
// -4.0 .. +4.0 from +b toward +a; 0 for (0, 0).
int32_t SignedPseudoAngle(int32_t a, int32_t b);
// Heading in 16.16 degrees, -180 .. +180: 0 on +b, +90 on +a.
int32_t VectorHeading(int32_t a, int32_t b);

// Orientation and pre-rendered view index (0 .. 225) of a camera-facing
// model; v runs between model and camera. Null outputs are skipped.
void FaceCameraAngles(const VECTOR* v, int32_t* yaw, int32_t* pitch, int32_t* view);

// 1 when any axis of p and q differs by more than tol, else 0.
int32_t PointsDiffer(const VECTOR* p, const VECTOR* q, int32_t tol);

int32_t VectorLength(const VECTOR* v);                  // exact (double precision)
int32_t FastLength(const VECTOR* v);                    // largest + quarter of the rest
int32_t FastDistance(const VECTOR* p, const VECTOR* q); // FastLength of p - q

// Scale v to unit length; -1 when done, 0 (v untouched) when shorter than 0.1.
int32_t NormalizeVector(VECTOR* v);
int32_t NormalizeVectorFast(VECTOR* v);

#endif
