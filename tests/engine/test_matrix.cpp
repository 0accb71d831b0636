// Matrices: products with their per-product rounding, rotations, angle
// extraction, inversion, orthonormalisation and the vector transforms.
#include "engine/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tests/engine/random_words.h"

namespace {

const int32_t kOne = FIXED_ONE;
const int32_t kDegree = FIXED_ONE;

MATRIX Identity() {
    MATRIX m;
    MATRIX_identity(&m);
    return m;
}

MATRIX FromWords(const int32_t (&w)[12], int32_t changed = 0) {
    MATRIX m;
    for (int i = 0; i < 12; ++i) m.w[i] = w[i];
    m.changed = changed;
    return m;
}

void ExpectWords(const MATRIX& m, const int32_t (&w)[12]) {
    for (int i = 0; i < 12; ++i) EXPECT_EQ(m.w[i], w[i]) << "word " << i;
}

void ExpectVector(const VECTOR& v, int32_t x, int32_t y, int32_t z) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

// A matrix of small whole numbers: every product is exact, so composition can
// be checked against applying the transforms one after the other.
MATRIX RandomWholeMatrix(RandomWords& rnd) {
    MATRIX m;
    for (int i = 0; i < 12; ++i) m.w[i] = rnd.Between(-4, 4) * kOne;
    m.changed = 0;
    return m;
}

// Any rotation, made as the game makes them: a few turns about the axes.
MATRIX RandomRotation(RandomWords& rnd) {
    MATRIX m = Identity();
    for (int k = 0; k < 4; ++k) {
        MATRIX_rotate(&m, rnd.Between(1, 2), rnd.Between(1, 3), rnd.Between(-ANGLE_180, ANGLE_180));
    }
    return m;
}

int64_t RowDot(const MATRIX& m, int i, int j) {
    int64_t sum = 0;
    for (int k = 0; k < 3; ++k) sum += static_cast<int64_t>(m.w[4 * i + k]) * m.w[4 * j + k];
    return sum / kOne;  // back to 16.16
}

TEST(MatrixRecord, IdentityAndIdentityRotation) {
    MATRIX m = FromWords({5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    MATRIX_identity_rotation(&m);
    ExpectWords(m, {kOne, 0, 0, 8, 0, kOne, 0, 12, 0, 0, kOne, 16});
    EXPECT_EQ(m.changed, 1);

    m.changed = 0;
    MATRIX_identity(&m);
    ExpectWords(m, {kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne, 0});
    EXPECT_EQ(m.changed, 1);
}

TEST(ConcatTransform, RoundsEachProductBeforeTheSum) {
    // Three products of +0.5 raw each round up to 1 (sum 3); rounding the sum
    // once would give 2. Negative halves round up to 0 each.
    const int32_t a[12] = {1, 1, 1, 0, -1, -1, -1, 0, 0, 0, 0, 0};
    const int32_t b[12] = {0x8000, 0, 0, 0x8000, 0x8000, 0, 0, 0x8000, 0x8000, 0, 0, 0x8000};
    int32_t c[12];
    ConcatTransform(a, b, c);
    EXPECT_EQ(c[0], 3);
    EXPECT_EQ(c[3], 3);  // translation column: same rounding, plus a's own t
    EXPECT_EQ(c[4], 0);
    EXPECT_EQ(c[7], 0);
}

TEST(ConcatTransform, ComposesAffineTransforms) {
    RandomWords rnd(7);
    for (int i = 0; i < 2000; ++i) {
        const MATRIX a = RandomWholeMatrix(rnd);
        const MATRIX b = RandomWholeMatrix(rnd);
        MATRIX ab;
        ab.changed = 0;
        ConcatTransform(a.w, b.w, ab.w);
        const VECTOR p = {rnd.Between(-9, 9) * kOne, rnd.Between(-9, 9) * kOne,
                          rnd.Between(-9, 9) * kOne};
        VECTOR viaB, stepwise, direct;
        VectorTransform(&p, &viaB, &b);
        VectorTransform(&viaB, &stepwise, &a);
        VectorTransform(&p, &direct, &ab);
        ASSERT_EQ(direct.x, stepwise.x);
        ASSERT_EQ(direct.y, stepwise.y);
        ASSERT_EQ(direct.z, stepwise.z);
        ASSERT_EQ(ab.changed, 0);  // only the twelve words are written
    }
}

TEST(MatrixMultiply, OutputMayBeEitherOperand) {
    RandomWords rnd(8);
    const MATRIX a = RandomRotation(rnd);
    MATRIX b = RandomRotation(rnd);
    MATRIX_set_translation(&b, 3 * kOne, -2 * kOne, kOne / 3);
    MATRIX expected;
    expected.changed = 0;
    MATRIX_multiply(a, b, &expected);
    EXPECT_EQ(expected.changed, 1);

    MATRIX left = a;
    MATRIX_multiply(left, b, &left);
    MATRIX right = b;
    MATRIX_multiply(a, right, &right);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(left.w[i], expected.w[i]) << i;
        EXPECT_EQ(right.w[i], expected.w[i]) << i;
    }
}

TEST(MatrixRotate, ZeroDegreesChangesNothingButTheFlag) {
    RandomWords rnd(9);
    MATRIX m = RandomRotation(rnd);
    MATRIX_set_translation(&m, 7, 8, 9);
    const MATRIX before = m;
    for (int32_t order : {1, 2}) {
        for (int32_t axis : {1, 2, 3}) {
            m.changed = 0;
            MATRIX_rotate(&m, order, axis, 0);
            for (int i = 0; i < 12; ++i) ASSERT_EQ(m.w[i], before.w[i]) << i;
            EXPECT_EQ(m.changed, 1);
        }
    }
}

TEST(MatrixRotate, NinetyDegreesCarriesTheBiasedCosine) {
    // cos 90 is -0x11DFFC in 2.30, -72 after the shift to 16.16 (toward minus
    // infinity); sin 90 is 0x3FFFFBCE, 65535.
    struct Case {
        int32_t axis;
        int32_t words[12];
    };
    const Case cases[] = {
        {1, {kOne, 0, 0, 0, 0, -72, -65535, 0, 0, 65535, -72, 0}},
        {2, {-72, 0, 65535, 0, 0, kOne, 0, 0, -65535, 0, -72, 0}},
        {3, {-72, -65535, 0, 0, 65535, -72, 0, 0, 0, 0, kOne, 0}},
        {4, {kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne, 0}},  // no such axis
    };
    for (const Case& c : cases) {
        MATRIX m = Identity();
        m.changed = 0;
        MATRIX_rotate(&m, 1, c.axis, ANGLE_90);
        ExpectWords(m, c.words);
        EXPECT_EQ(m.changed, 1);
    }
}

TEST(MatrixRotate, OwnAxisKeepsTranslationParentAxisTurnsIt) {
    MATRIX own = Identity();
    MATRIX_set_translation(&own, kOne, 2 * kOne, 3 * kOne);
    MATRIX parent = own;

    MATRIX_rotate(&own, 1, 3, ANGLE_90);
    EXPECT_EQ(own.w[3], kOne);
    EXPECT_EQ(own.w[7], 2 * kOne);
    EXPECT_EQ(own.w[11], 3 * kOne);

    MATRIX_rotate(&parent, 2, 3, ANGLE_90);
    // R t with r00 = -72, r01 = -65535, r10 = 65535, r11 = -72.
    EXPECT_EQ(parent.w[3], -72 - 2 * 65535);
    EXPECT_EQ(parent.w[7], 65535 - 144);
    EXPECT_EQ(parent.w[11], 3 * kOne);
}

TEST(MatrixRotate, OrderChoosesWhichSideTheTurnApplies) {
    // Turn about axis 1 first, then about axis 3: own axes (m R) and parent
    // axes (R m) send the local x axis to different places.
    MATRIX own = Identity();
    MATRIX_rotate(&own, 1, 1, ANGLE_90 - 8);  // exact: sine 1.0, cosine 0
    MATRIX parent = own;
    MATRIX_rotate(&own, 1, 3, ANGLE_90 - 8);
    MATRIX_rotate(&parent, 2, 3, ANGLE_90 - 8);
    const VECTOR x = {kOne, 0, 0};
    VECTOR a, b;
    VectorRotate(&x, &a, &own);
    VectorRotate(&x, &b, &parent);
    ExpectVector(a, 0, 0, kOne);  // about the turned z axis, which now points along y
    ExpectVector(b, 0, kOne, 0);  // about the parent's z axis
}

TEST(MatrixToAngles, IdentityGivesZeros) {
    int32_t a1 = 1, a2 = 1, a3 = 1;
    MATRIX_to_angles(Identity(), &a1, &a2, &a3);
    EXPECT_EQ(a1, 0);
    EXPECT_EQ(a2, 0);
    EXPECT_EQ(a3, 0);
}

TEST(MatrixToAngles, SingleAxisRotationsComeBack) {
    struct Case {
        int32_t angle;
        double tolerance;  // degrees
    };
    // Headings are octant-linear (exact on diagonals, within about 4 degrees
    // elsewhere). Negative angles land one 1/16-degree table step off
    // through the lookup's bias. The arc sine path differs besides by its
    // degrees-per-radian factor (57.3114 instead of 57.2958).
    const Case cases[] = {
        {45 * kDegree, 0.0}, {-45 * kDegree, 0.1}, {30 * kDegree, 4.1}, {-60 * kDegree, 4.1},
        {80 * kDegree, 4.1}, {10 * kDegree, 4.1},
    };
    for (const Case& c : cases) {
        const double degrees = c.angle / 65536.0;
        int32_t got[3];
        for (int32_t axis = 1; axis <= 3; ++axis) {
            MATRIX m = Identity();
            MATRIX_rotate(&m, 1, axis, c.angle);
            MATRIX_to_angles(m, &got[0], &got[1], &got[2]);
            const double tolerance = axis == 2 ? 0.1 : c.tolerance;
            EXPECT_NEAR(got[axis - 1] / 65536.0, degrees, tolerance + 0.001)
                << "axis " << axis << " angle " << degrees;
            for (int other = 1; other <= 3; ++other) {
                if (other != axis) {
                    EXPECT_NEAR(got[other - 1] / 65536.0, 0.0, 0.001) << other;
                }
            }
        }
    }
}

TEST(MatrixToAngles, DegenerateAndDriftedPitch) {
    // A turn of -90 degrees about axis 2 gives r02 = -1.0 exactly: the pitch
    // is +-90 and the roll comes from row 1, the third angle is dropped.
    MATRIX m = Identity();
    MATRIX_rotate(&m, 1, 2, -ANGLE_90);
    ASSERT_EQ(m.w[2], -kOne);
    // asin(+-1) = +-pi/2 = +-102943.7 raw; "+ 0.5, truncated toward zero" gives
    // 102944 and -102943.
    const int32_t kMinusDegreesPerRadian = static_cast<int32_t>(0xFFC6B448u);
    const int32_t pitchDown = FixedMul(102944, kMinusDegreesPerRadian);
    const int32_t pitchUp = FixedMul(-102943, kMinusDegreesPerRadian);
    int32_t a1 = 1, a2 = 1, a3 = 1;
    MATRIX_to_angles(m, &a1, &a2, &a3);
    EXPECT_EQ(a1, -VectorHeading(m.w[4], m.w[5]));
    EXPECT_EQ(a2, pitchDown);
    EXPECT_EQ(a3, 0);

    // Drift beyond +-1.0 clamps the arc sine instead of converting a NaN.
    struct Case {
        int32_t r02;
        int32_t pitch;
    };
    const Case cases[] = {{kOne, pitchUp}, {-kOne, pitchDown}, {kOne + 300, pitchUp},
                          {-kOne - 300, pitchDown}, {INT32_MIN, pitchDown}, {INT32_MAX, pitchUp}};
    for (const Case& c : cases) {
        MATRIX drifted = Identity();
        drifted.w[2] = c.r02;
        drifted.w[4] = 3;
        drifted.w[5] = 4;
        drifted.w[1] = 99;  // would feed the third angle off the degenerate branch
        MATRIX_to_angles(drifted, &a1, &a2, &a3);
        EXPECT_EQ(a2, c.pitch) << c.r02;
        EXPECT_EQ(a1, -VectorHeading(3, 4)) << c.r02;
        EXPECT_EQ(a3, 0) << c.r02;
    }
}

TEST(MatrixToAngles, WritesOnlyRequestedAngles) {
    MATRIX m = Identity();
    MATRIX_rotate(&m, 1, 3, 45 * kDegree);
    int32_t a3 = 0;
    MATRIX_to_angles(m, nullptr, nullptr, &a3);
    EXPECT_EQ(a3, 45 * kDegree);
    MATRIX_to_angles(m, nullptr, nullptr, nullptr);
}

TEST(MatrixInvertRotation, TransposesAndNegatesIntoOneSharedRecord) {
    const MATRIX m = FromWords({1, 2, 3, kOne, 4, 5, 6, 2 * kOne, 7, 8, 9, 3 * kOne}, 1);
    const MATRIX* r = MATRIX_invert_rotation(&m);
    ExpectWords(*r, {1, 4, 7, -kOne, 2, 5, 8, -2 * kOne, 3, 6, 9, -3 * kOne});
    EXPECT_EQ(r->changed, 0);

    RandomWords rnd(10);
    MATRIX other = RandomRotation(rnd);
    MATRIX_set_translation(&other, kOne, 2 * kOne, 3 * kOne);
    const MATRIX* again = MATRIX_invert_rotation(&other);
    EXPECT_EQ(again, r);  // the same record, overwritten
    EXPECT_EQ(again->w[3], -kOne);
    EXPECT_EQ(again->w[7], -2 * kOne);
    EXPECT_EQ(again->w[11], -3 * kOne);

    // Inverting the shared record itself gives the original back.
    const MATRIX* twice = MATRIX_invert_rotation(again);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(twice->w[i], other.w[i]) << i;
}

TEST(MatrixElementwise, AddSubScaleLeaveTheFlag) {
    const MATRIX a = FromWords({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, INT32_MAX});
    const MATRIX b = FromWords({10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 1});
    MATRIX out;
    out.changed = 7;
    MATRIX_add(&a, &b, &out);
    ExpectWords(out, {11, 22, 33, 44, 55, 66, 77, 88, 99, 110, 121, INT32_MIN});  // wraps
    MATRIX_sub(&a, &b, &out);
    ExpectWords(out, {-9, -18, -27, -36, -45, -54, -63, -72, -81, -90, -99, INT32_MAX - 1});
    const MATRIX halves = FromWords({1, -1, 3, -3, kOne, -kOne, 0, 2, 5, -5, 7, -7});
    MATRIX_scale(0x8000, &halves, &out);  // times 0.5, halves rounding up
    ExpectWords(out, {1, 0, 2, -1, 0x8000, -0x8000, 0, 1, 3, -2, 4, -3});
    EXPECT_EQ(out.changed, 7);
}

TEST(MatrixOrthonormalize, IdentityStaysIdentity) {
    MATRIX m = Identity();
    MATRIX_set_translation(&m, 11, -22, 33);
    MATRIX_orthonormalize(&m);
    ExpectWords(m, {kOne, 0, 0, 11, 0, kOne, 0, -22, 0, 0, kOne, 33});
    EXPECT_EQ(m.changed, 1);
}

TEST(MatrixOrthonormalize, BarelyMovesGoodRotationsAndKeepsTranslation) {
    RandomWords rnd(11);
    for (int i = 0; i < 2000; ++i) {
        MATRIX m = RandomRotation(rnd);
        const VECTOR t = {rnd.Next(), rnd.Next(), rnd.Next()};
        MATRIX_set_translation_v(&m, &t);
        const MATRIX before = m;
        MATRIX_orthonormalize(&m);
        for (int k = 0; k < 12; ++k) {
            if (k % 4 == 3) {
                ASSERT_EQ(m.w[k], before.w[k]) << "translation word " << k;
            } else {
                ASSERT_LE(std::abs(m.w[k] - before.w[k]), 10) << "word " << k << " case " << i;
            }
        }
    }
}

TEST(MatrixOrthonormalize, RepairsDriftOfIncrementalRotation) {
    RandomWords rnd(12);
    for (int run = 0; run < 50; ++run) {
        MATRIX m = Identity();
        // Many small turns, then a deliberate stretch and shear of a few
        // percent: rows are no longer unit length nor orthogonal.
        for (int step = 0; step < 200; ++step) {
            MATRIX_rotate(&m, rnd.Between(1, 2), rnd.Between(1, 3), rnd.Between(-3 * kDegree, 3 * kDegree));
        }
        for (int k = 0; k < 12; ++k) {
            if (k % 4 != 3) m.w[k] += rnd.Between(-2000, 2000);
        }
        MATRIX_orthonormalize(&m);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                const int64_t dot = RowDot(m, i, j);
                const int64_t want = i == j ? kOne : 0;
                ASSERT_LE(std::llabs(dot - want), 12) << "rows " << i << "," << j << " run " << run;
            }
        }
    }
}

TEST(MatrixTranslation, SettersAndMovesSetTheFlag) {
    MATRIX m = Identity();
    m.changed = 0;
    MATRIX_set_translation(&m, 1, 2, 3);
    ExpectWords(m, {kOne, 0, 0, 1, 0, kOne, 0, 2, 0, 0, kOne, 3});
    EXPECT_EQ(m.changed, 1);

    m.changed = 0;
    const VECTOR v = {-4, -5, -6};
    MATRIX_set_translation_v(&m, &v);
    EXPECT_EQ(m.w[3], -4);
    EXPECT_EQ(m.w[7], -5);
    EXPECT_EQ(m.w[11], -6);
    EXPECT_EQ(m.changed, 1);

    m.changed = 0;
    MATRIX_translate(&m, 10, 20, INT32_MAX);
    EXPECT_EQ(m.w[3], 6);
    EXPECT_EQ(m.w[7], 15);
    EXPECT_EQ(m.w[11], INT32_MAX - 6);
    EXPECT_EQ(m.changed, 1);

    m.changed = 0;
    const VECTOR d = {1, 1, 7};
    MATRIX_translate_v(&m, &d);
    EXPECT_EQ(m.w[3], 7);
    EXPECT_EQ(m.w[7], 16);
    EXPECT_EQ(m.w[11], INT32_MIN);  // wraps
    EXPECT_EQ(m.changed, 1);
}

TEST(MoveLocal, MovesAlongTheMatrixOwnAxes) {
    // Local x points along parent y, local y along parent -x.
    MATRIX m = FromWords({0, -kOne, 0, 5 * kOne, kOne, 0, 0, 6 * kOne, 0, 0, kOne, 7 * kOne});
    MoveLocal(&m, kOne, 2 * kOne, 3 * kOne);
    EXPECT_EQ(m.w[3], 3 * kOne);
    EXPECT_EQ(m.w[7], 7 * kOne);
    EXPECT_EQ(m.w[11], 10 * kOne);
    EXPECT_EQ(m.changed, 1);
    EXPECT_EQ(m.w[1], -kOne);  // rotation untouched
}

TEST(VectorTransforms, IdentityAndExactMatrix) {
    const VECTOR p = {12345, -67890, 0x7FFF0000};
    VECTOR out;
    const MATRIX id = Identity();
    VectorTransform(&p, &out, &id);
    ExpectVector(out, p.x, p.y, p.z);

    // Axis permutation with translation: every product is exact.
    const MATRIX m = FromWords({0, -kOne, 0, kOne, kOne, 0, 0, 2 * kOne, 0, 0, kOne, 3 * kOne});
    const VECTOR q = {10 * kOne, 20 * kOne, 30 * kOne};
    VectorRotate(&q, &out, &m);
    ExpectVector(out, -20 * kOne, 10 * kOne, 30 * kOne);
    VectorTransform(&q, &out, &m);
    ExpectVector(out, -19 * kOne, 12 * kOne, 33 * kOne);
    VectorRotateTransposed(&q, &out, &m);
    ExpectVector(out, 20 * kOne, -10 * kOne, 30 * kOne);

    VECTOR moved, back;
    VectorTransform(&q, &moved, &m);
    VectorInverseTransform(&moved, &back, &m);
    ExpectVector(back, q.x, q.y, q.z);

    VECTOR inPlace = q;  // the output may be the input
    VectorRotate(&inPlace, &inPlace, &m);
    ExpectVector(inPlace, -20 * kOne, 10 * kOne, 30 * kOne);
}

TEST(VectorTransforms, RoundTripThroughRotationsStaysClose) {
    RandomWords rnd(13);
    for (int i = 0; i < 5000; ++i) {
        MATRIX m = RandomRotation(rnd);
        const VECTOR t = {rnd.Between(-0x4000000, 0x4000000), rnd.Between(-0x4000000, 0x4000000),
                          rnd.Between(-0x4000000, 0x4000000)};
        MATRIX_set_translation_v(&m, &t);
        const VECTOR p = {rnd.Between(-0x4000000, 0x4000000), rnd.Between(-0x4000000, 0x4000000),
                          rnd.Between(-0x4000000, 0x4000000)};
        VECTOR moved, back;
        VectorTransform(&p, &moved, &m);
        VectorInverseTransform(&moved, &back, &m);
        // Entries carry a relative error of about 2^-16 per product.
        const int32_t tolerance = 0x4000000 / 4096;
        ASSERT_NEAR(back.x, p.x, tolerance);
        ASSERT_NEAR(back.y, p.y, tolerance);
        ASSERT_NEAR(back.z, p.z, tolerance);
    }
}

TEST(InverseTranslation, NegatesEachEntryBeforeRounding) {
    const MATRIX pure = FromWords({kOne, 0, 0, 3 * kOne, 0, kOne, 0, -4 * kOne, 0, 0, kOne, 5});
    VECTOR out;
    InverseTranslation(&out, &pure);
    ExpectVector(out, -3 * kOne, 4 * kOne, -5);

    // r00 = 0.5 and t = 1 raw: (-0.5) * 1 rounds to 0, where -(0.5 * 1)
    // would give -1.
    const MATRIX half = FromWords({0x8000, 0, 0, 1, 0, 0x8000, 0, 3, 0, 0, 0x8000, -1});
    InverseTranslation(&out, &half);
    ExpectVector(out, 0, -1, 1);

    // An exact rotation: -(R^T t).
    const MATRIX m = FromWords({0, -kOne, 0, kOne, kOne, 0, 0, 2 * kOne, 0, 0, kOne, 3 * kOne});
    InverseTranslation(&out, &m);
    ExpectVector(out, -2 * kOne, kOne, -3 * kOne);
}

}  // namespace
