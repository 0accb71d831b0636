// Fixed-point products, quotients, square root, lengths and normalisation.
#include "engine/fixed.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/engine/random_words.h"

namespace {

struct BinaryCase {
    int32_t a;
    int32_t b;
    int32_t expected;
};

struct UnaryCase {
    int32_t x;
    int32_t expected;
};

// floor(n / d) for d > 0 without shifts, so the reference does not share the
// code's arithmetic.
int64_t FloorDiv(int64_t n, int64_t d) {
    int64_t q = n / d;
    if (n % d != 0 && n < 0) q -= 1;
    return q;
}

int32_t Low32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// Exact rational n / d (d != 0 or n == 0 handled by the caller), rounded to
// nearest with halves away from zero, then saturated to 32 bits.
int32_t RoundAwaySaturated(bool negative, uint64_t n, uint64_t d) {
    if (d == 0) {
        if (n == 0) return 0;
        return negative ? INT32_MIN : INT32_MAX;
    }
    // floor((2n + d) / 2d) without overflow: n < 2^62 in every use.
    const uint64_t q = (2 * n + d) / (2 * d);
    if (!negative) return q > 0x7FFFFFFFull ? INT32_MAX : static_cast<int32_t>(q);
    if (q > 0x80000000ull) return INT32_MIN;
    return static_cast<int32_t>(-static_cast<int64_t>(q));
}

uint64_t Mag(int32_t v) {
    return v < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(v)) : static_cast<uint64_t>(v);
}

int32_t RefDiv(int32_t a, int32_t b, int shift) {
    return RoundAwaySaturated((a < 0) != (b < 0), Mag(a) << shift, Mag(b));
}

// Exact floor square root of a 64-bit value.
uint64_t ISqrt(uint64_t n) {
    uint64_t r = 0;
    for (int bit = 31; bit >= 0; --bit) {
        const uint64_t t = r | (1ull << bit);
        if (t * t <= n) r = t;
    }
    return r;
}

TEST(FixedMul, EdgeCasesRoundHalvesUp) {
    const BinaryCase cases[] = {
        {0x18000, 0x18000, 0x24000},      // 1.5 * 1.5 = 2.25
        {-0x18000, 0x18000, -0x24000},
        {-1, 0x8000, 0},                  // -0.5 raw rounds up to 0
        {1, 0x8000, 1},                   // +0.5 raw rounds up to 1
        {3, 0x8000, 2},                   // 1.5 raw -> 2
        {-3, 0x8000, -1},                 // -1.5 raw -> -1
        {0x10000, 0x12345, 0x12345},      // 1.0 is the unit
        {INT32_MAX, INT32_MAX, static_cast<int32_t>(0xFFFF0000u)},  // wraps
        {INT32_MIN, INT32_MIN, 0},        // 2^46 keeps no low bits
        {0x7FFF0000, 2 * FIXED_ONE, static_cast<int32_t>(0xFFFE0000u)},
    };
    for (const BinaryCase& c : cases) {
        EXPECT_EQ(FixedMul(c.a, c.b), c.expected) << c.a << " * " << c.b;
    }
}

TEST(FixedMul, MatchesFloorReferenceInBothScales) {
    RandomWords rnd(1);
    for (int i = 0; i < 200000; ++i) {
        const int32_t a = rnd.Next();
        const int32_t b = rnd.Next();
        const int64_t p = static_cast<int64_t>(a) * b;
        ASSERT_EQ(FixedMul(a, b), Low32(FloorDiv(p + 0x8000, 65536))) << a << " " << b;
        ASSERT_EQ(FixedMul30(a, b), Low32(FloorDiv(p + 0x20000000, 0x40000000))) << a << " " << b;
        ASSERT_EQ(FixedMulHigh(a, b), Low32(FloorDiv(p + 0x80000000ll, 0x100000000ll)))
            << a << " " << b;
    }
}

TEST(FixedMul30, EdgeCases) {
    const BinaryCase cases[] = {
        {FIXED30_ONE, 0x12345678, 0x12345678},
        {0x20000000, 0x20000000, 0x10000000},  // 0.5 * 0.5 = 0.25
        {1, 0x20000000, 1},                    // half rounds up
        {-1, 0x20000000, 0},
        {-FIXED30_ONE, FIXED30_ONE, -FIXED30_ONE},
    };
    for (const BinaryCase& c : cases) EXPECT_EQ(FixedMul30(c.a, c.b), c.expected);
}

TEST(FixedMulHigh, EdgeCases) {
    const BinaryCase cases[] = {
        {0x10000, 0x10000, 1},
        {0x8000, 0x10000, 1},   // half rounds up
        {-0x8000, 0x10000, 0},
        {INT32_MIN, INT32_MIN, 0x40000000},
        {INT32_MIN, INT32_MAX, -0x3FFFFFFF},  // (-2^62 + 2^31) / 2^32, rounded
    };
    for (const BinaryCase& c : cases) EXPECT_EQ(FixedMulHigh(c.a, c.b), c.expected);
}

TEST(FixedDiv, EdgeCasesRoundHalvesAwayFromZero) {
    const BinaryCase cases[] = {
        {0x10000, 0x30000, 0x5555},
        {-0x10000, 0x30000, -0x5555},
        {0x10000, -0x30000, -0x5555},
        {-0x10000, -0x30000, 0x5555},
        {0x20000, 0x30000, 0xAAAB},   // 0.6666.. rounds up
        {1, 0x20000, 1},              // exact half, away from zero
        {-1, 0x20000, -1},
        {1, 0x30000, 0},
        {INT32_MIN, INT32_MIN, FIXED_ONE},
        {INT32_MIN, FIXED_ONE, INT32_MIN},     // -32768.0 fits exactly
        {0x7FFF, 0x8000, 0xFFFE},
    };
    for (const BinaryCase& c : cases) {
        EXPECT_EQ(FixedDiv(c.a, c.b), c.expected) << c.a << " / " << c.b;
    }
}

TEST(FixedDiv, ZeroDivisorAndOverflowSaturateBySign) {
    const BinaryCase cases[] = {
        {0, 0, 0},
        {1, 0, INT32_MAX},
        {-1, 0, INT32_MIN},
        {INT32_MIN, 0, INT32_MIN},
        {0x8000, 1, INT32_MAX},     // quotient 2^31: would wrap negative
        {-0x8000, 1, INT32_MIN},    // -2^31 fits and stays exact
        {0x8000, -1, INT32_MIN},
        {-0x8001, 1, INT32_MIN},
        {INT32_MAX, 1, INT32_MAX},
        {INT32_MIN, -FIXED_ONE, INT32_MAX},  // +32768.0 does not fit
        {0x7FFF8000, 0x10000, 0x7FFF8000},   // largest in-range results stay
    };
    for (const BinaryCase& c : cases) {
        EXPECT_EQ(FixedDiv(c.a, c.b), c.expected) << c.a << " / " << c.b;
    }
}

TEST(FixedDiv30, EdgeCases) {
    const BinaryCase cases[] = {
        {FIXED30_ONE, FIXED30_ONE, FIXED30_ONE},
        {0x20000000, FIXED30_ONE, 0x20000000},
        {1, INT32_MIN, -1},                   // -0.5 raw, away from zero
        {0x10000, 0x30000, 0x15555555},
        {FIXED30_ONE, 0x10000000, INT32_MAX},  // 4.0 does not fit 2.30
        {-FIXED30_ONE, 0x20000000, INT32_MIN},  // -2.0 fits exactly
        {5, 0, INT32_MAX},
        {0, 0, 0},
    };
    for (const BinaryCase& c : cases) {
        EXPECT_EQ(FixedDiv30(c.a, c.b), c.expected) << c.a << " / " << c.b;
    }
}

TEST(FixedDiv, MatchesIntegerReferenceOverRandomInputs) {
    RandomWords rnd(2);
    for (int i = 0; i < 300000; ++i) {
        const int32_t a = rnd.Next();
        const int32_t b = rnd.Next();
        ASSERT_EQ(FixedDiv(a, b), RefDiv(a, b, 16)) << a << " / " << b;
        ASSERT_EQ(FixedDiv30(a, b), RefDiv(a, b, 30)) << a << " / " << b;
    }
}

TEST(FixedDiv, QuotientsAtTheEdgeOfThirtyTwoBitsMatchTheReference) {
    // Dividends just below, at and above divisor x 2^32 (before the sign),
    // where the divide instruction's quotient stops fitting and the
    // saturating path must take over.
    RandomWords rnd(4);
    for (int i = 0; i < 100000; ++i) {
        const int32_t b = rnd.Next() >> (rnd.Next() & 15);
        const uint32_t mb = static_cast<uint32_t>(Mag(b));
        for (int shift : {16, 30}) {
            const int top = 32 - shift;  // bits of |a| above the shifted-out part
            const uint64_t edge = static_cast<uint64_t>(mb) << top;  // |a| where the quotient reaches 2^32
            for (int64_t delta : {-3, -2, -1, 0, 1, 2}) {
                const int64_t m = static_cast<int64_t>(edge) + delta * (1ll << top) / 2 + (rnd.Next() & 1);
                if (m < 0 || m > 0x80000000ll) continue;
                for (int sign : {1, -1}) {
                    const int64_t av = sign * m;
                    if (av < INT32_MIN || av > INT32_MAX) continue;
                    const int32_t a = static_cast<int32_t>(av);
                    const int32_t got = shift == 16 ? FixedDiv(a, b) : FixedDiv30(a, b);
                    ASSERT_EQ(got, RefDiv(a, b, shift)) << a << " / " << b << " shift " << shift;
                }
            }
        }
    }
}

TEST(FixedReciprocal, EdgeCases) {
    const UnaryCase cases[] = {
        {0x20000, 0x8000},
        {-0x20000, -0x8000},
        {0x10000, 0x10000},
        {0x30000, 0x5555},
        {3, 0x55555555},
        {2, INT32_MAX},    // 2^31 would wrap negative
        {-2, INT32_MIN},   // -2^31 fits
        {1, INT32_MAX},
        {-1, INT32_MIN},
        {0, INT32_MAX},
        {INT32_MIN, -2},
    };
    for (const UnaryCase& c : cases) EXPECT_EQ(FixedReciprocal(c.x), c.expected) << c.x;
}

TEST(FixedReciprocal30, EdgeCases) {
    const UnaryCase cases[] = {
        {0x10000, FIXED30_ONE},
        {0x20000, 0x20000000},
        {-0x10000, -FIXED30_ONE},
        {0x8000, INT32_MAX},     // 2.0 does not fit 2.30
        {-0x8000, INT32_MIN},    // -2.0 does
        {16384, INT32_MAX},
        {-16384, INT32_MIN},
        {0, INT32_MAX},
    };
    for (const UnaryCase& c : cases) EXPECT_EQ(FixedReciprocal30(c.x), c.expected) << c.x;
}

TEST(FixedReciprocal, MatchesIntegerReferenceOverRandomInputs) {
    RandomWords rnd(3);
    for (int i = 0; i < 200000; ++i) {
        const int32_t x = rnd.Next();
        ASSERT_EQ(FixedReciprocal(x), RoundAwaySaturated(x < 0, 1ull << 32, Mag(x))) << x;
        ASSERT_EQ(FixedReciprocal30(x), RoundAwaySaturated(x < 0, 1ull << 46, Mag(x))) << x;
    }
}

TEST(FixedSqrt, EdgeCases) {
    const UnaryCase cases[] = {
        {0x10000, 0x10000}, {0x40000, 0x20000}, {0x90000, 0x30000}, {1, 1}, {0, 0},
        {-5, -5}, {INT32_MIN, INT32_MIN},  // below 2 raw: returned unchanged
        {2, 362},                          // sqrt(2 * 65536) = 362.04
        {INT32_MAX, 0xB504F3},
    };
    for (const UnaryCase& c : cases) EXPECT_EQ(FixedSqrt(c.x), c.expected) << c.x;
}

// The result is within one unit of the exact root of v * 65536: r - 1 < root
// < r + 1, checked with exact integers.
void ExpectNearRoot(int32_t v) {
    const int64_t r = FixedSqrt(v);
    const uint64_t n = static_cast<uint64_t>(v) << 16;
    const uint64_t floorRoot = ISqrt(n);
    ASSERT_TRUE(r == static_cast<int64_t>(floorRoot) || r == static_cast<int64_t>(floorRoot) + 1)
        << "v=" << v << " got " << r << " isqrt " << floorRoot;
    if (r == static_cast<int64_t>(floorRoot) + 1) {
        ASSERT_NE(floorRoot * floorRoot, n) << "exact root missed at v=" << v;
    }
}

TEST(FixedSqrt, WithinOneUnitOfExactRootOverDenseRange) {
    for (int32_t v = 2; v < (1 << 20); ++v) ExpectNearRoot(v);
    for (int64_t v = 1 << 20; v <= INT32_MAX; v += 1021) ExpectNearRoot(static_cast<int32_t>(v));
    ExpectNearRoot(INT32_MAX);
}

TEST(FixedSqrt, ExactSquaresComeBackExactly) {
    // (k/256)^2 is an exact 16.16 value for every k, with root k * 256 raw
    // (k = 1 is the raw value 1, returned as it is).
    for (int32_t k = 2; k < 46341; ++k) {
        const int32_t v = k * k;  // (k/256)^2 in 16.16
        ASSERT_EQ(FixedSqrt(v), k * 256) << k;
    }
}

TEST(PointsDiffer, ComparesEachAxisAgainstTolerance) {
    struct Case {
        VECTOR p, q;
        int32_t tol;
        int32_t expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 0, 0},
        {{10, 0, 0}, {0, 0, 0}, 10, 0},   // equal to the tolerance: same
        {{11, 0, 0}, {0, 0, 0}, 10, 1},
        {{0, -11, 0}, {0, 0, 0}, 10, 1},
        {{0, 0, 5}, {0, 0, 16}, 10, 1},
        {{3, -3, 3}, {-3, 3, -3}, 6, 0},
        {{INT32_MAX, 0, 0}, {INT32_MIN, 0, 0}, 1, 0},  // 32-bit difference wraps to -1
        {{0, 0, 0}, {INT32_MIN, 0, 0}, INT32_MAX, 1},  // magnitude 2^31 is larger
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointsDiffer(&c.p, &c.q, c.tol), c.expected)
            << c.p.x << "," << c.p.y << "," << c.p.z << " tol " << c.tol;
    }
}

TEST(VectorLength, ExactLengths) {
    struct Case {
        VECTOR v;
        int32_t expected;
    };
    const Case cases[] = {
        {{3 * FIXED_ONE, 4 * FIXED_ONE, 0}, 5 * FIXED_ONE},
        {{-3 * FIXED_ONE, 0, -4 * FIXED_ONE}, 5 * FIXED_ONE},
        {{0, 0, 0}, 0},
        {{1, 0, 0}, 1},
        {{FIXED_ONE, FIXED_ONE, FIXED_ONE}, 113512},  // sqrt(3) = 1.7320508
        {{INT32_MAX, INT32_MAX, 0}, INT32_MAX},      // beyond 32768.0 saturates
        {{INT32_MIN, INT32_MIN, INT32_MIN}, INT32_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(VectorLength(&c.v), c.expected);
}

TEST(FastLength, LargestPlusQuarterOfTheRest) {
    struct Case {
        VECTOR v;
        int32_t expected;
    };
    const Case cases[] = {
        {{3 * FIXED_ONE, 4 * FIXED_ONE, 0}, 0x4C000},         // 4.75
        {{-4 * FIXED_ONE, 3 * FIXED_ONE, 0}, 0x4C000},
        {{FIXED_ONE, 2 * FIXED_ONE, 4 * FIXED_ONE}, 0x4C000},  // z is the largest
        {{0, 2 * FIXED_ONE, -2 * FIXED_ONE}, 0x28000},         // z equal to the largest
        {{1, 1, 1}, 1},                                        // the quarter truncates
        {{7, -7, 7}, 10},
        {{0, 0, 0}, 0},
        // Signed 32-bit sums: the quarter of a wrapped sum is negative.
        {{0x60000000, 0x60000000, 0x60000000}, 0x50000000},
        // The magnitude of -32768.0 stays negative, so 5 is the larger.
        {{INT32_MIN, 5, 0}, 5 - 0x20000000},
    };
    for (const Case& c : cases) EXPECT_EQ(FastLength(&c.v), c.expected) << c.v.x << "," << c.v.y << "," << c.v.z;
}

TEST(FastLength, FastDistanceIsTheLengthOfTheDifference) {
    const VECTOR p = {5 * FIXED_ONE, 5 * FIXED_ONE, 5 * FIXED_ONE};
    const VECTOR q = {2 * FIXED_ONE, FIXED_ONE, 5 * FIXED_ONE};
    EXPECT_EQ(FastDistance(&p, &q), 0x4C000);
    EXPECT_EQ(FastDistance(&q, &p), 0x4C000);
    EXPECT_EQ(FastDistance(&p, &p), 0);
}

TEST(NormalizeVector, ScalesByRoundedReciprocal) {
    struct Case {
        VECTOR in;
        int32_t result;
        VECTOR out;
    };
    const Case cases[] = {
        {{0xCCC, 0, 0}, 0, {0xCCC, 0, 0}},               // 0.05: too short, untouched
        {{6553, 0, 0}, 0, {6553, 0, 0}},                  // just under 0.1
        {{6554, 0, 0}, -1, {FIXED_ONE, 0, 0}},            // 0.1 is long enough
        {{0, 2 * FIXED_ONE, 0}, -1, {0, FIXED_ONE, 0}},
        // 1/3.0 rounds to 0x5555, so 3.0 comes out one unit short of 1.0.
        {{3 * FIXED_ONE, 0, 0}, -1, {0xFFFF, 0, 0}},
        {{3 * FIXED_ONE, -4 * FIXED_ONE, 0}, -1, {39321, -52428, 0}},
    };
    for (const Case& c : cases) {
        VECTOR v = c.in;
        EXPECT_EQ(NormalizeVector(&v), c.result) << c.in.x << "," << c.in.y;
        EXPECT_EQ(v.x, c.out.x);
        EXPECT_EQ(v.y, c.out.y);
        EXPECT_EQ(v.z, c.out.z);
    }
}

TEST(NormalizeVector, FastVariantUsesTheEstimate) {
    VECTOR v = {3 * FIXED_ONE, 4 * FIXED_ONE, 0};  // estimate 4.75, 1/4.75 = 13797 raw
    EXPECT_EQ(NormalizeVectorFast(&v), -1);
    EXPECT_EQ(v.x, 41391);
    EXPECT_EQ(v.y, 55188);
    EXPECT_EQ(v.z, 0);

    VECTOR shortOne = {0x800, 0x800, 0x800};  // estimate 0.046875
    EXPECT_EQ(NormalizeVectorFast(&shortOne), 0);
    EXPECT_EQ(shortOne.x, 0x800);
}

TEST(NormalizeVector, RandomVectorsComeOutNearUnitLength) {
    RandomWords rnd(4);
    for (int i = 0; i < 20000; ++i) {
        VECTOR v = {rnd.Between(-0x100000, 0x100000), rnd.Between(-0x100000, 0x100000),
                    rnd.Between(-0x100000, 0x100000)};
        // The reciprocal of a length of L (16.16) is exact to half a unit,
        // which scales to an error of about L/2 units in the result.
        const int32_t bound = VectorLength(&v) / 131072 + 2;
        ASSERT_EQ(NormalizeVector(&v), -1);
        ASSERT_NEAR(VectorLength(&v), FIXED_ONE, bound) << v.x << "," << v.y << "," << v.z;
    }
}

}  // namespace
