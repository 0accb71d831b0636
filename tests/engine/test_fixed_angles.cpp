// Table sine, cosine and tangent with their cache, pseudo-angles, headings
// and the camera-facing angles of billboard models.
#include "engine/fixed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tests/engine/random_words.h"

namespace {

// Taken during static initialisation, before any test looks anything up.
const SinCosCache kCacheAtStart = SinCos;

const int32_t kDegree = FIXED_ONE;
const double kPi = 3.14159265358979323846;

struct AngleCase {
    int32_t angle;
    int32_t expected;
};

TEST(SinCos, CacheStartsAtAngleZero) {
    EXPECT_EQ(kCacheAtStart.angle, 0);
    EXPECT_EQ(kCacheAtStart.sine, 0);
    EXPECT_EQ(kCacheAtStart.cosine, FIXED30_ONE);
}

TEST(SinCos, NamedAngles) {
    const AngleCase sines[] = {
        {0, 0},
        {30 * kDegree, 0x20000000},                 // sin 30 = 0.5 from entry 960
        {ANGLE_90, 0x3FFFFBCE},                     // the bias moves 90 into quadrant 2
        {-ANGLE_90, -0x3FFFFBCE},
        {ANGLE_180, 0},
        {ANGLE_270, -0x3FFFFBCE},
        {ANGLE_90 - 8, FIXED30_ONE},
    };
    for (const AngleCase& c : sines) EXPECT_EQ(FixedSin(c.angle), c.expected) << c.angle;

    const AngleCase cosines[] = {
        {0, FIXED30_ONE},
        {60 * kDegree, 0x20000000},
        {ANGLE_90, -0x11DFFC},
        {-ANGLE_90, 0x11DFFC},
        {ANGLE_180, -FIXED30_ONE},
        {ANGLE_270, 0x11DFFC},
        {ANGLE_360, FIXED30_ONE},
        {2 * ANGLE_360, FIXED30_ONE},
        {-2 * ANGLE_360, FIXED30_ONE},
        {ANGLE_90 - 8, 0},
        {ANGLE_270 - 8, 0},
    };
    for (const AngleCase& c : cosines) EXPECT_EQ(FixedCos(c.angle), c.expected) << c.angle;
}

// The angle normalisation as the loops state it: add 360 while below 0,
// subtract 360 while above 360.
int32_t NormalisedByLoops(int32_t angle) {
    int64_t a = WrapAdd(angle, 8);
    while (a < 0) a += ANGLE_360;
    while (a > ANGLE_360) a -= ANGLE_360;
    return static_cast<int32_t>(a);
}

TEST(SinCos, CachedAngleIsTheBiasedNormalisedAngle) {
    const int32_t angles[] = {0, -8, -9, ANGLE_360 - 8, ANGLE_360 - 7, 2 * ANGLE_360,
                              -ANGLE_360, -ANGLE_360 - 8, 60 * ANGLE_360 + 5,
                              INT32_MAX, INT32_MAX - 7, INT32_MIN, INT32_MIN + 1};
    for (int32_t angle : angles) {
        SinCosLookup(angle);
        EXPECT_EQ(SinCos.angle, NormalisedByLoops(angle)) << angle;
    }
    RandomWords rnd(5);
    for (int i = 0; i < 5000; ++i) {
        const int32_t angle = rnd.Next();
        SinCosLookup(angle);
        ASSERT_EQ(SinCos.angle, NormalisedByLoops(angle)) << angle;
    }
}

TEST(SinCos, SameNormalisedAngleReusesTheCache) {
    SinCosLookup(10 * kDegree);
    // Poison the cached values: a lookup of an angle that normalises to the
    // same value must return them untouched.
    SinCos.sine = 123;
    SinCos.cosine = 456;
    EXPECT_EQ(FixedSin(10 * kDegree + ANGLE_360), 123);
    EXPECT_EQ(FixedCos(10 * kDegree - ANGLE_360), 456);
    // Any other angle looks the table up again.
    EXPECT_EQ(FixedCos(0), FIXED30_ONE);
    EXPECT_EQ(SinCos.sine, 0);
}

TEST(SinCos, EveryStepOfTheFullTurnHasTheRightQuadrant) {
    // Each 1/16-degree step against the C library; the bias can move the
    // index by one step (1/16 degree), so allow just over that.
    const double tolerance = 0.0012;
    for (int32_t k = -5760; k <= 2 * 5760; ++k) {
        const int32_t angle = k * 4096;
        const double radians = k / 16.0 * kPi / 180.0;
        ASSERT_NEAR(FixedSin(angle) / 1073741824.0, std::sin(radians), tolerance) << k;
        ASSERT_NEAR(FixedCos(angle) / 1073741824.0, std::cos(radians), tolerance) << k;
    }
}

TEST(FixedTan, NamedAngles) {
    const AngleCase cases[] = {
        {0, 0},
        {45 * kDegree, FIXED_ONE},
        {ANGLE_90, -0x39496F2},                              // from the biased cosine
        {ANGLE_90 - 8, INT32_MAX},                           // cosine exactly 0
        {ANGLE_270 - 8, static_cast<int32_t>(0x80000001u)},
        {-ANGLE_90 - 8, static_cast<int32_t>(0x80000001u)},
        {ANGLE_90 - 8 + ANGLE_360, INT32_MAX},
        {ANGLE_180, 0},
    };
    for (const AngleCase& c : cases) EXPECT_EQ(FixedTan(c.angle), c.expected) << c.angle;
}

TEST(FixedTan, RatiosBeyond32768SaturateBySign) {
    // The table never yields a cosine this small but non-zero; plant one in
    // the cache to reach the ratio check.
    struct Case {
        int32_t sine, cosine, expected;
    };
    const Case cases[] = {
        {0x3FFFFFFF, 1000, INT32_MAX},                       // c >> 14 = 0
        {-0x3FFFFFFF, -1000, INT32_MAX},                     // same signs
        {0x3FFFFFFF, -1000, static_cast<int32_t>(0x80000001u)},  // c >> 14 = -1
        {-0x3FFFFFFF, 1000, static_cast<int32_t>(0x80000001u)},
        {0x20000000, 20000, 1759218604},                     // ratio check passes: divide
        {0x20000000, 16384, INT32_MAX},                      // quotient 2^31 saturates
    };
    const int32_t angle = 17 * kDegree;
    for (const Case& c : cases) {
        SinCosLookup(angle);
        SinCos.sine = c.sine;
        SinCos.cosine = c.cosine;
        EXPECT_EQ(FixedTan(angle), c.expected) << c.sine << " / " << c.cosine;
    }
}

struct PairCase {
    int32_t a;
    int32_t b;
    int32_t expected;
};

TEST(PseudoAngle, AxesDiagonalsAndOctants) {
    const int32_t one = FIXED_ONE;
    const PairCase cases[] = {
        {0, 0, -1},
        {5, 0, 0}, {0, 5, 2 * one}, {-5, 0, 4 * one}, {0, -5, 6 * one},
        {1, 1, one}, {-1, 1, 3 * one}, {-1, -1, 5 * one}, {1, -1, 7 * one},
        {2, 1, one / 2}, {1, 2, 3 * one / 2},           // octants 0 and 1
        {-1, 2, 5 * one / 2}, {-2, 1, 7 * one / 2},     // 2 and 3
        {-2, -1, 9 * one / 2}, {-1, -2, 11 * one / 2},  // 4 and 5
        {1, -2, 13 * one / 2}, {2, -1, 15 * one / 2},   // 6 and 7
        {0x10000, -1, 0x7FFFF},
        {0x40000000, -1, 0x80000},                      // ratio rounds to 0
        {INT32_MIN, 0, 4 * one},
        {INT32_MIN, INT32_MIN, 5 * one},
        {1, INT32_MIN, 6 * one},
    };
    for (const PairCase& c : cases) EXPECT_EQ(PseudoAngle(c.a, c.b), c.expected) << c.a << "," << c.b;
}

TEST(PseudoAngle, GrowsMonotonicallyAroundTheCircle) {
    int32_t previous = -1;
    const int steps = 20000;
    for (int k = 0; k < steps; ++k) {
        const double t = 2.0 * kPi * k / steps;
        const int32_t x = static_cast<int32_t>(std::lround(1000000.0 * std::cos(t)));
        const int32_t y = static_cast<int32_t>(std::lround(1000000.0 * std::sin(t)));
        const int32_t p = PseudoAngle(x, y);
        ASSERT_GE(p, previous) << k;
        ASSERT_LE(p, 8 * FIXED_ONE);
        previous = p;
    }
}

TEST(SignedPseudoAngle, AxesDiagonalsAndOctants) {
    const int32_t one = FIXED_ONE;
    const PairCase cases[] = {
        {0, 0, 0},
        {0, 5, 0}, {0, -5, 4 * one}, {5, 0, 2 * one}, {-5, 0, -2 * one},
        {5, 5, one}, {5, -5, 3 * one}, {-5, 5, -one}, {-5, -5, -3 * one},
        {1, 2, one / 2}, {2, 1, 3 * one / 2},           // a > 0, b > 0
        {2, -1, 5 * one / 2}, {1, -2, 7 * one / 2},     // a > 0, b < 0
        {-1, 2, -one / 2}, {-2, 1, -3 * one / 2},       // a < 0, b > 0
        {-2, -1, -5 * one / 2}, {-1, -2, -7 * one / 2},  // a < 0, b < 0
        {-1, -0x40000000, -4 * one},                    // ratio rounds to 0
    };
    for (const PairCase& c : cases) {
        EXPECT_EQ(SignedPseudoAngle(c.a, c.b), c.expected) << c.a << "," << c.b;
    }
}

TEST(VectorHeading, AxesDiagonalsAndLinearInBetween) {
    const PairCase cases[] = {
        {0, 5, 0},
        {5, 0, ANGLE_90},
        {0, -5, ANGLE_180},
        {-5, 0, -ANGLE_90},
        {5, 5, ANGLE_45},
        {5, -5, 135 * kDegree},
        {-5, 5, -ANGLE_45},
        {-5, -5, -135 * kDegree},
        {10, 5, 0x438000},   // 67.5 degrees, not the exact 63.43
        {0, 0, 0},
    };
    for (const PairCase& c : cases) EXPECT_EQ(VectorHeading(c.a, c.b), c.expected) << c.a << "," << c.b;
}

TEST(VectorHeading, StaysWithinFourDegreesOfTheTrueAngle) {
    // The octant-linear heading is off by at most about 4 degrees (near
    // 22.5 degrees inside each octant).
    for (int k = -1800; k <= 1800; ++k) {
        const double degrees = k / 10.0;
        const double t = degrees * kPi / 180.0;
        const int32_t a = static_cast<int32_t>(std::lround(1000000.0 * std::sin(t)));
        const int32_t b = static_cast<int32_t>(std::lround(1000000.0 * std::cos(t)));
        const double heading = VectorHeading(a, b) / 65536.0;
        double diff = std::fabs(heading - degrees);
        if (diff > 180.0) diff = 360.0 - diff;  // +-180 are one heading
        ASSERT_LT(diff, 4.1) << degrees;
    }
}

struct FaceCase {
    VECTOR v;
    int32_t yaw;
    int32_t pitch;
    int32_t view;
};

TEST(FaceCameraAngles, NamedDirections) {
    const int32_t one = FIXED_ONE;
    const FaceCase cases[] = {
        {{0, one, 0}, 0, ANGLE_90, 0},                       // straight along +y
        {{0, -one, 0}, ANGLE_180, -ANGLE_90, 225},           // straight along -y: last view
        {{0, 0, one}, ANGLE_180, 0, 97},                     // horizontal, band 4
        {{one, 0, 0}, ANGLE_270, 0, 105},
        {{-one, 0, 0}, ANGLE_90, 0, 121},
        {{0, 0, -one}, ANGLE_360, 0, 113},
        {{one, one, 0}, ANGLE_270, ANGLE_45, 41},            // 45 degrees up, band 2
        {{one, -one, 0}, ANGLE_270, -ANGLE_45, 169},         // 45 degrees down, band 6
        // Horizontal length beyond 32768.0 saturates instead of turning
        // negative: still a horizontal view.
        {{INT32_MAX, 0, INT32_MAX}, 225 * kDegree, 0, 101},
    };
    for (const FaceCase& c : cases) {
        int32_t yaw = -12345, pitch = -12345, view = -12345;
        FaceCameraAngles(&c.v, &yaw, &pitch, &view);
        EXPECT_EQ(yaw, c.yaw) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_EQ(pitch, c.pitch) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_EQ(view, c.view) << c.v.x << "," << c.v.y << "," << c.v.z;
    }
}

TEST(FaceCameraAngles, OutputsAreOptionalAndIndependent) {
    const VECTOR v = {3 * FIXED_ONE, -FIXED_ONE, 2 * FIXED_ONE};
    int32_t yaw = 0, pitch = 0, view = 0;
    FaceCameraAngles(&v, &yaw, &pitch, &view);

    int32_t only = -1;
    FaceCameraAngles(&v, &only, nullptr, nullptr);
    EXPECT_EQ(only, yaw);
    FaceCameraAngles(&v, nullptr, &only, nullptr);
    EXPECT_EQ(only, pitch);
    FaceCameraAngles(&v, nullptr, nullptr, &only);
    EXPECT_EQ(only, view);
    FaceCameraAngles(&v, nullptr, nullptr, nullptr);  // nothing to write
}

TEST(FaceCameraAngles, ViewIndexStaysInRange) {
    RandomWords rnd(6);
    for (int i = 0; i < 50000; ++i) {
        const VECTOR v = {rnd.Next(), rnd.Next(), rnd.Next()};
        int32_t view = -1;
        FaceCameraAngles(&v, nullptr, nullptr, &view);
        ASSERT_GE(view, 0);
        ASSERT_LE(view, 225);
    }
}

}  // namespace
