#include "match/hover.h"

#include "engine/matrix.h"
#include "match/game_object.h"
#include "match/ship_state.h"
#include "match/surface.h"

namespace {
VECTOR Add(const VECTOR& a, const VECTOR& b) { return {WrapAdd(a.x, b.x), WrapAdd(a.y, b.y), WrapAdd(a.z, b.z)}; }
VECTOR Sub(const VECTOR& a, const VECTOR& b) { return {WrapSub(a.x, b.x), WrapSub(a.y, b.y), WrapSub(a.z, b.z)}; }
VECTOR Scale(const VECTOR& v, int32_t f) { return {FixedMul(v.x, f), FixedMul(v.y, f), FixedMul(v.z, f)}; }
int32_t Dot(const VECTOR& a, const VECTOR& b) {
    return WrapAdd(WrapAdd(FixedMul(a.x, b.x), FixedMul(a.y, b.y)), FixedMul(a.z, b.z));
}
VECTOR Cross(const VECTOR& a, const VECTOR& b) {
    return {WrapSub(FixedMul(a.y, b.z), FixedMul(a.z, b.y)), WrapSub(FixedMul(a.z, b.x), FixedMul(a.x, b.z)),
            WrapSub(FixedMul(a.x, b.y), FixedMul(a.y, b.x))};
}
int32_t Magnitude(int32_t v) { return v < 0 ? WrapNeg(v) : v; }

// Near the ground a motion loses 0.3 of its part into the surface and gets
// a spring push of 0.3 x (25.0 - d) away from it; under the surface its
// part into the surface is mirrored.
void SurfaceResponse(VECTOR* motion, int32_t distance, const VECTOR& normal) {
    if (distance >= HOVER_RANGE) return;
    if (distance >= 0) {
        *motion = Sub(*motion, Scale(normal, FixedMul(HOVER_SPRING, Dot(*motion, normal))));
        *motion = Sub(*motion, Scale(normal, FixedMul(HOVER_SPRING, WrapSub(HOVER_RANGE, distance))));
    } else {
        int32_t twice = static_cast<int32_t>(static_cast<uint32_t>(Dot(*motion, normal)) * 2u);
        *motion = Sub(*motion, Scale(normal, twice));
    }
}

// Gravity, then friction.
void Settle(VECTOR* motion, int32_t friction) {
    motion->z = WrapAdd(motion->z, HOVER_GRAVITY);
    *motion = Scale(*motion, friction);
}

MATRIX RotationOf(const MATRIX& m) {
    MATRIX r = m;
    r.w[3] = r.w[7] = r.w[11] = 0;
    return r;
}
}  // namespace

void HoverPhysicsStep(GameObject* skate, const VECTOR* position, VECTOR* newPosition) {
    ShipState* s = static_cast<ShipState*>(skate->state);
    const SkateRecord& k = s->skate;
    MATRIX R = RotationOf(skate->transform);

    // 1-2: where each hover point is, how the spin moves it, and how far it
    // stands above the ground, all taken before any point is changed.
    VECTOR P[3], D[3], N[3];
    int32_t d[3];
    for (int i = 0; i < 3; ++i) {
        VectorRotate(&k.hoverPoints[i], &P[i], &R);
        VECTOR spun;
        VectorRotate(&P[i], &spun, &s->spin);
        D[i] = Scale(Sub(spun, P[i]), k.SpinFriction);
    }
    for (int i = 0; i < 3; ++i) {
        VECTOR at = Add(*position, P[i]);
        d[i] = SurfaceDistance(at.x, at.y, at.z, &N[i]);
    }
    // 3-5: the points' new offsets from the centre.
    VECTOR A[3];
    for (int i = 0; i < 3; ++i) {
        SurfaceResponse(&D[i], d[i], N[i]);
        Settle(&D[i], k.Friction);
        A[i] = Add(P[i], D[i]);
    }
    // 6: forward from the rear pair to the front point, up across them.
    VECTOR rear = {WrapAdd(A[1].x, A[2].x) >> 1, WrapAdd(A[1].y, A[2].y) >> 1, WrapAdd(A[1].z, A[2].z) >> 1};
    VECTOR F = Sub(A[0], rear);
    NormalizeVectorFast(&F);
    VECTOR U = Cross(Sub(A[1], A[0]), Sub(A[2], A[0]));
    NormalizeVectorFast(&U);
    VECTOR Sd = Cross(U, F);
    NormalizeVectorFast(&Sd);

    // 7: the new rotation has columns Sd, U, F; the spin is the turn from
    // the old rotation to it, and the rotation is the spin applied to it.
    MATRIX M;
    MATRIX_identity(&M);
    M.w[0] = Sd.x, M.w[4] = Sd.y, M.w[8] = Sd.z;
    M.w[1] = U.x, M.w[5] = U.y, M.w[9] = U.z;
    M.w[2] = F.x, M.w[6] = F.y, M.w[10] = F.z;
    M.w[3] = M.w[7] = M.w[11] = 0;
    ConcatTransform(M.w, MATRIX_invert_rotation(&R)->w, s->spin.w);
    s->spin.changed = 1;
    MATRIX turned;
    MATRIX_multiply(s->spin, R, &turned);
    MATRIX_orthonormalize(&turned);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) skate->transform.w[row * 4 + col] = turned.w[row * 4 + col];
    }
    skate->transform.changed = 1;

    // 8: the up axis pointing straight down.
    if (Magnitude(U.x) < HOVER_LEVEL && Magnitude(U.y) < HOVER_LEVEL && U.z > 0) s->upsideDown++;

    // 9-10: the centre moves by the velocity, which feels the ground as the
    // points do.
    VECTOR normal;
    int32_t centre = SurfaceDistance(position->x, position->y, position->z, &normal);
    SurfaceResponse(&s->velocity, centre, normal);
    Settle(&s->velocity, k.Friction);
    *newPosition = Add(*position, s->velocity);
}
