// The cosine table against an independent recomputation in integer
// arithmetic only: pi by Machin's formula and the cosine by its series, both
// with 60 fractional bits, then the two-step rounding (six decimals, then
// 2^30) done exactly.
#include "engine/fixed.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

const int kFractionBits = 60;
const uint64_t kOne = 1ull << kFractionBits;

struct U128 {
    uint64_t hi;
    uint64_t lo;
};

U128 Mul(uint64_t a, uint64_t b) {
    const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
    const uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (p00 & 0xFFFFFFFFu) | (mid << 32)};
}

U128 Add(U128 v, uint64_t x) {
    v.lo += x;
    if (v.lo < x) v.hi += 1;
    return v;
}

uint64_t ShiftDown(U128 v) {  // v >> 60, for v < 2^124
    return (v.hi << (64 - kFractionBits)) | (v.lo >> kFractionBits);
}

uint64_t FractionMul(uint64_t a, uint64_t b) {
    return ShiftDown(Mul(a, b));
}

// atan(1/k) with 60 fractional bits (truncation error of a few units).
uint64_t ArcTanInverse(uint64_t k) {
    uint64_t power = kOne / k;  // 1 / k^(2n+1)
    int64_t sum = 0;
    for (uint64_t n = 0; power != 0; ++n) {
        const int64_t term = static_cast<int64_t>(power / (2 * n + 1));
        sum += (n % 2 == 0) ? term : -term;
        power /= k * k;
    }
    return static_cast<uint64_t>(sum);
}

// cos(x) for 0 <= x <= pi/2, with 60 fractional bits.
int64_t Cosine(uint64_t x) {
    const uint64_t x2 = FractionMul(x, x);
    uint64_t term = kOne;
    int64_t sum = static_cast<int64_t>(kOne);
    for (uint64_t n = 1; term != 0; ++n) {
        term = FractionMul(term, x2) / ((2 * n - 1) * (2 * n));
        sum += (n % 2 == 1) ? -static_cast<int64_t>(term) : static_cast<int64_t>(term);
    }
    return sum;
}

TEST(CosTable, MatchesIntegerRecomputationOfTheTwoStepRounding) {
    const uint64_t quarterPi = 4 * ArcTanInverse(5) - ArcTanInverse(239);
    // The computed cosines are good to far better than 2^-40 of a
    // millionth; a value that close to a rounding boundary could not be
    // decided, and none is.
    const uint64_t margin = 1ull << 40;
    for (int i = 0; i < COS_TABLE_SIZE; ++i) {
        // i/16 degree = i * (pi/4) / 720 radians
        const uint64_t ui = static_cast<uint64_t>(i);
        const uint64_t x = quarterPi / 720 * ui + (quarterPi % 720) * ui / 720;
        int64_t c = Cosine(x);
        if (c < 0) {
            ASSERT_LT(-c, 1 << 10) << i;  // cos(90) computes as a few units off 0
            c = 0;
        }
        const U128 millionths = Mul(static_cast<uint64_t>(c), 1000000);
        const uint64_t fraction = millionths.lo & (kOne - 1);
        const uint64_t half = kOne / 2;
        const uint64_t distance = fraction > half ? fraction - half : half - fraction;
        ASSERT_GT(distance, margin) << "undecidable rounding at " << i;

        const int64_t sixDecimals = static_cast<int64_t>(ShiftDown(Add(millionths, half)));
        // No ties here: 10^6 = 2^6 * 15625 and 15625 is odd.
        const int64_t expected = (sixDecimals * (1ll << 30) + 500000) / 1000000;
        ASSERT_EQ(CosTable[i], expected) << "entry " << i;
    }
}

TEST(CosTable, NamedEntriesAndShape) {
    EXPECT_EQ(CosTable[0], 0x40000000);
    EXPECT_EQ(CosTable[1], 0x3FFFFBCE);
    EXPECT_EQ(CosTable[960], 0x20000000);  // cos 60 = 0.5 exactly
    EXPECT_EQ(CosTable[1439], 0x11DFFC);
    EXPECT_EQ(CosTable[1440], 0);
    for (int i = 1; i < COS_TABLE_SIZE; ++i) ASSERT_LT(CosTable[i], CosTable[i - 1]) << i;
}

}  // namespace
