// Matrices and vector transforms in 16.16 fixed point.
#include "engine/matrix.h"

#include <cmath>

namespace {

// The result record of MATRIX_invert_rotation; its flag word stays 0.
MATRIX InvertedRotation = {};

// Sum of three rounded products, wrapping in 32 bits.
int32_t Dot3(int32_t a0, int32_t b0, int32_t a1, int32_t b1, int32_t a2, int32_t b2) {
    return WrapAdd(WrapAdd(FixedMul(a0, b0), FixedMul(a1, b1)), FixedMul(a2, b2));
}

void Identity(MATRIX* m) {
    for (int i = 0; i < 12; ++i) m->w[i] = 0;
    m->w[0] = m->w[5] = m->w[10] = FIXED_ONE;
    m->changed = 1;
}

}  // namespace

void MATRIX_identity(MATRIX* m) {
    Identity(m);
}

void MATRIX_identity_rotation(MATRIX* m) {
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) m->w[4 * row + col] = row == col ? FIXED_ONE : 0;
    }
    m->changed = 1;
}

void ConcatTransform(const int32_t A[12], const int32_t B[12], int32_t C[12]) {
    for (int i = 0; i < 3; ++i) {
        const int32_t* a = A + 4 * i;
        for (int j = 0; j < 3; ++j) C[4 * i + j] = Dot3(a[0], B[j], a[1], B[4 + j], a[2], B[8 + j]);
        C[4 * i + 3] = WrapAdd(Dot3(a[0], B[3], a[1], B[7], a[2], B[11]), a[3]);
    }
}

void MATRIX_multiply(MATRIX a, MATRIX b, MATRIX* out) {
    ConcatTransform(a.w, b.w, out->w);
    out->changed = 1;
}

void MATRIX_rotate(MATRIX* m, int32_t order, int32_t axis, int32_t angle) {
    const int32_t s = FixedSin(angle) >> 14;
    const int32_t c = FixedCos(angle) >> 14;
    MATRIX r;
    Identity(&r);
    switch (axis) {
    case 1: r.w[5] = c; r.w[6] = -s; r.w[9] = s; r.w[10] = c; break;
    case 2: r.w[0] = c; r.w[2] = s; r.w[8] = -s; r.w[10] = c; break;
    case 3: r.w[0] = c; r.w[1] = -s; r.w[4] = s; r.w[5] = c; break;
    default: break;
    }
    if (order == 1) {
        MATRIX_multiply(*m, r, m);
    } else {
        MATRIX_multiply(r, *m, m);
    }
}

void MATRIX_to_angles(MATRIX m, int32_t* angle1, int32_t* angle2, int32_t* angle3) {
    const int32_t r02 = m.w[2];
    // At |r02| >= 1.0 the pitch is +-90 degrees and the other two angles are
    // not separable: take the roll from row 1 and drop the third. Clamping
    // keeps asin's argument inside its domain for drifted matrices.
    const bool degenerate = r02 >= FIXED_ONE || r02 <= -FIXED_ONE;
    double d = r02 / 65536.0;
    if (d > 1.0) d = 1.0;
    if (d < -1.0) d = -1.0;
    const double b = std::asin(-d);

    int32_t a1;
    int32_t a3;
    if (degenerate) {
        a1 = WrapNeg(VectorHeading(m.w[4], m.w[5]));
        a3 = 0;
    } else {
        a1 = WrapNeg(VectorHeading(m.w[6], m.w[10]));
        a3 = WrapNeg(VectorHeading(m.w[1], m.w[0]));
    }
    // 0xFFC6B448 is -57.3114 in 16.16: minus degrees per radian.
    const int32_t radians = static_cast<int32_t>(b * 65536.0 + 0.5);
    const int32_t a2 = FixedMul(radians, static_cast<int32_t>(0xFFC6B448u));

    if (angle1) *angle1 = a1;
    if (angle2) *angle2 = a2;
    if (angle3) *angle3 = a3;
}

const MATRIX* MATRIX_invert_rotation(const MATRIX* m) {
    MATRIX* r = &InvertedRotation;
    // Read everything first: m may be the shared record itself.
    const MATRIX src = *m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r->w[4 * i + j] = src.w[4 * j + i];
        r->w[4 * i + 3] = WrapNeg(src.w[4 * i + 3]);
    }
    return r;
}

void MATRIX_add(const MATRIX* a, const MATRIX* b, MATRIX* out) {
    for (int i = 0; i < 12; ++i) out->w[i] = WrapAdd(a->w[i], b->w[i]);
}

void MATRIX_sub(const MATRIX* a, const MATRIX* b, MATRIX* out) {
    for (int i = 0; i < 12; ++i) out->w[i] = WrapSub(a->w[i], b->w[i]);
}

void MATRIX_scale(int32_t factor, const MATRIX* m, MATRIX* out) {
    for (int i = 0; i < 12; ++i) out->w[i] = FixedMul(factor, m->w[i]);
}

void MATRIX_orthonormalize(MATRIX* m) {
    // m (R^T R)^(-1/2) = m (I + D)^(-1/2) with D = R^T R - I, expanded as
    // I + c1 D + c2 D^2 + c3 D^3 + c4 D^4.
    static const int32_t kCoefficients[4] = {ORTHO_C1, ORTHO_C2, ORTHO_C3, ORTHO_C4};
    const int32_t tx = m->w[3];
    const int32_t ty = m->w[7];
    const int32_t tz = m->w[11];

    MATRIX identity;
    Identity(&identity);
    MATRIX x;
    MATRIX_multiply(*MATRIX_invert_rotation(m), *m, &x);
    MATRIX d = identity;
    MATRIX_sub(&x, &identity, &d);

    MATRIX p = identity;
    MATRIX s = identity;
    for (int32_t ck : kCoefficients) {
        MATRIX_multiply(p, d, &p);
        MATRIX term = identity;
        MATRIX_scale(ck, &p, &term);
        MATRIX_add(&s, &term, &s);
    }
    MATRIX_multiply(*m, s, m);

    m->w[3] = tx;
    m->w[7] = ty;
    m->w[11] = tz;
}

void MATRIX_set_translation(MATRIX* m, int32_t x, int32_t y, int32_t z) {
    m->w[3] = x;
    m->w[7] = y;
    m->w[11] = z;
    m->changed = 1;
}

void MATRIX_set_translation_v(MATRIX* m, const VECTOR* v) {
    MATRIX_set_translation(m, v->x, v->y, v->z);
}

void MATRIX_translate(MATRIX* m, int32_t dx, int32_t dy, int32_t dz) {
    m->w[3] = WrapAdd(m->w[3], dx);
    m->w[7] = WrapAdd(m->w[7], dy);
    m->w[11] = WrapAdd(m->w[11], dz);
    m->changed = 1;
}

void MATRIX_translate_v(MATRIX* m, const VECTOR* d) {
    MATRIX_translate(m, d->x, d->y, d->z);
}

void MoveLocal(MATRIX* m, int32_t dx, int32_t dy, int32_t dz) {
    const VECTOR local = {dx, dy, dz};
    VECTOR moved;
    VectorRotate(&local, &moved, m);
    MATRIX_translate_v(m, &moved);
}

namespace {

// R v with entry (i, j) at words[i * rowStep + j * colStep]: steps 4, 1 read
// the rotation, steps 1, 4 its transpose.
VECTOR RotateBy(const VECTOR& v, const int32_t* words, int rowStep, int colStep) {
    int32_t out[3];
    for (int i = 0; i < 3; ++i) {
        const int32_t* row = words + i * rowStep;
        out[i] = Dot3(row[0], v.x, row[colStep], v.y, row[2 * colStep], v.z);
    }
    return VECTOR{out[0], out[1], out[2]};
}

}  // namespace

void VectorRotate(const VECTOR* in, VECTOR* out, const MATRIX* m) {
    *out = RotateBy(*in, m->w, 4, 1);
}

void VectorTransform(const VECTOR* in, VECTOR* out, const MATRIX* m) {
    const VECTOR r = RotateBy(*in, m->w, 4, 1);
    *out = VECTOR{WrapAdd(r.x, m->w[3]), WrapAdd(r.y, m->w[7]), WrapAdd(r.z, m->w[11])};
}

void VectorRotateTransposed(const VECTOR* in, VECTOR* out, const MATRIX* m) {
    *out = RotateBy(*in, m->w, 1, 4);
}

void VectorInverseTransform(const VECTOR* p, VECTOR* out, const MATRIX* m) {
    const VECTOR d = {WrapSub(p->x, m->w[3]), WrapSub(p->y, m->w[7]), WrapSub(p->z, m->w[11])};
    VectorRotateTransposed(&d, out, m);
}

void InverseTranslation(VECTOR* out, const MATRIX* m) {
    // Each entry is negated before its product is rounded, so halves round up
    // after negation; -(R^T t) rounded once would differ.
    int32_t negated[12];
    for (int i = 0; i < 12; ++i) negated[i] = WrapNeg(m->w[i]);
    const VECTOR t = {m->w[3], m->w[7], m->w[11]};
    *out = RotateBy(t, negated, 1, 4);
}
