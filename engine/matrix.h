// Matrices and vector transforms: the 3x4 affine transform record of every
// INSTANCE, CAMERA and game object, in 16.16 fixed point.
//
// Every single product is rounded as FixedMul does, then the rounded products
// are summed with 32-bit wrap; results depend on that order.
#ifndef ENGINE_MATRIX_H
#define ENGINE_MATRIX_H

#include <cstddef>
#include <cstdint>

#include "engine/fixed.h"

// Words 0-2, 4-6, 8-10 are the rotation rows (r00 r01 r02, r10 ...); words 3,
// 7 and 11 the translation x, y, z. A point p maps to R p + t. The changed
// flag is set to 1 by the writers that build a new transform (identity,
// products, rotations, translations) and never read here.
struct MATRIX {
    int32_t w[12];
    int32_t changed;
};
static_assert(sizeof(MATRIX) == 52, "MATRIX is 13 words");
static_assert(offsetof(MATRIX, changed) == 48, "changed flag is word 12");

// Re-orthonormalisation series coefficients (about -1/2, 3/8, -5/16, 35/128).
const int32_t ORTHO_C1 = -32767;
const int32_t ORTHO_C2 = 24576;
const int32_t ORTHO_C3 = -20479;
const int32_t ORTHO_C4 = 17920;

void MATRIX_identity(MATRIX* m);
void MATRIX_identity_rotation(MATRIX* m);  // translation kept

// C = A * B on the twelve transform words; C must not overlap A or B.
void ConcatTransform(const int32_t A[12], const int32_t B[12], int32_t C[12]);
// out = a * b; the operands are copies, so out may be either source.
void MATRIX_multiply(MATRIX a, MATRIX b, MATRIX* out);
// axis 1, 2 or 3 (others: no rotation); order 1 turns m about its own axis
// (m = m R), any other order about the parent's (m = R m, translation too).
void MATRIX_rotate(MATRIX* m, int32_t order, int32_t axis, int32_t angle);
// Angles about axes 1, 2, 3 in 16.16 degrees; null outputs are skipped.
void MATRIX_to_angles(MATRIX m, int32_t* angle1, int32_t* angle2, int32_t* angle3);
// Transposed rotation and negated (not rotated) translation, in one shared
// record that the next call overwrites.
const MATRIX* MATRIX_invert_rotation(const MATRIX* m);

void MATRIX_add(const MATRIX* a, const MATRIX* b, MATRIX* out);
void MATRIX_sub(const MATRIX* a, const MATRIX* b, MATRIX* out);
void MATRIX_scale(int32_t factor, const MATRIX* m, MATRIX* out);
// Repairs drift of incremental rotation: R (R^T R)^(-1/2), translation kept.
void MATRIX_orthonormalize(MATRIX* m);

void MATRIX_set_translation(MATRIX* m, int32_t x, int32_t y, int32_t z);
void MATRIX_set_translation_v(MATRIX* m, const VECTOR* v);
void MATRIX_translate(MATRIX* m, int32_t dx, int32_t dy, int32_t dz);
void MATRIX_translate_v(MATRIX* m, const VECTOR* d);
// Translates m by (dx, dy, dz) given in m's own axes.
void MoveLocal(MATRIX* m, int32_t dx, int32_t dy, int32_t dz);

// in and out may be the same vector.
void VectorRotate(const VECTOR* in, VECTOR* out, const MATRIX* m);            // R in
void VectorTransform(const VECTOR* in, VECTOR* out, const MATRIX* m);         // R in + t
void VectorRotateTransposed(const VECTOR* in, VECTOR* out, const MATRIX* m);  // R^T in
void VectorInverseTransform(const VECTOR* p, VECTOR* out, const MATRIX* m);   // R^T (p - t)
void InverseTranslation(VECTOR* out, const MATRIX* m);                        // -(R^T t)

#endif
