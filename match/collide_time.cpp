// Contact times of two moving spheres: the roots of |p + t d| = r with p the
// separation and d the relative velocity, in 16.16.
#include "match/collide.h"
#include "match/collide_math.h"
#include "match/game_object.h"
#include "shell/game_messages.h"

namespace {
const int32_t SCALE_LIMIT = 8 << 16;
const int64_t WORD_MAX = INT32_MAX;

// The 16.16 product of the full 64-bit product, not cut to 32 bits.
int64_t WideMul(int64_t a, int64_t b) { return (a * b + 0x8000) >> 16; }

int32_t Saturate(int64_t v) {
    if (v > WORD_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

bool AnyAbove(const int32_t* values, int count, int32_t limit) {
    for (int i = 0; i < count; ++i) {
        if (Magnitude32(values[i]) > static_cast<uint32_t>(limit)) return true;
    }
    return false;
}

// values: p (n words), d (n words), r. The products stay in range once every
// value is at most 8.0; the discriminant's squares can still pass 32767.0
// for a fast pair close together, so those are scaled further (the roots do
// not change when p, d and r shrink alike).
int32_t Roots(int32_t* values, int n, int32_t* t1, int32_t* t2) {
    const int count = 2 * n + 1;
    while (AnyAbove(values, count, SCALE_LIMIT)) {
        for (int i = 0; i < count; ++i) values[i] >>= 3;
    }
    for (;;) {
        const int32_t* p = values;
        const int32_t* d = values + n;
        const int32_t r = values[2 * n];
        int32_t a = 0, pd = 0, pp = 0;
        for (int i = 0; i < n; ++i) {
            a += FixedMul(d[i], d[i]);
            pd += FixedMul(p[i], d[i]);
            pp += FixedMul(p[i], p[i]);
        }
        const int32_t b = 2 * pd;
        const int32_t c = pp - FixedMul(r, r);
        if (a == 0) return 0;
        const int64_t bb = WideMul(b, b);
        const int64_t ac4 = 4 * WideMul(a, c);
        if (bb > WORD_MAX || ac4 > WORD_MAX || bb - ac4 > WORD_MAX) {
            for (int i = 0; i < count; ++i) values[i] >>= 3;
            continue;
        }
        if (ac4 > bb) return 0;
        const int32_t s = FixedSqrt(static_cast<int32_t>(bb - ac4));
        const int32_t q = FixedReciprocal(2 * a);
        // A slow pair has a huge reciprocal: the times saturate (far outside
        // the tick) instead of wrapping into it.
        *t1 = Saturate(WideMul(static_cast<int64_t>(s) - b, q));
        *t2 = Saturate(WideMul(-(static_cast<int64_t>(b) + s), q));
        return 1;
    }
}
}  // namespace

int32_t NetCollisionRadius(int32_t radius, const GameObject* a, const GameObject* b) {
    if (NetworkGame && ((a->remote != 0) != (b->remote != 0))) {
        return radius + (radius >> 1);
    }
    return radius;
}

int32_t ImpactTime3D(const VECTOR* startA, const VECTOR* startB, const VECTOR* velocityA,
                     const VECTOR* velocityB, int32_t radius, int32_t* t1, int32_t* t2,
                     const GameObject* a, const GameObject* b) {
    int32_t v[7] = {WrapSub(startA->x, startB->x),       WrapSub(startA->y, startB->y),
                    WrapSub(startA->z, startB->z),       WrapSub(velocityA->x, velocityB->x),
                    WrapSub(velocityA->y, velocityB->y), WrapSub(velocityA->z, velocityB->z),
                    NetCollisionRadius(radius, a, b)};
    if (v[0] == 0 && v[1] == 0 && v[2] == 0) {
        *t1 = 0;
        *t2 = 0;
        return 0;
    }
    return Roots(v, 3, t1, t2);
}

int32_t ImpactTime2D(const VECTOR* startA, const VECTOR* startB, const VECTOR* velocityA,
                     const VECTOR* velocityB, int32_t radius, int32_t* t1, int32_t* t2,
                     const GameObject* a, const GameObject* b) {
    int32_t v[5] = {WrapSub(startA->x, startB->x), WrapSub(startA->y, startB->y),
                    WrapSub(velocityA->x, velocityB->x), WrapSub(velocityA->y, velocityB->y),
                    NetCollisionRadius(radius, a, b)};
    if (v[2] == 0 && v[3] == 0) return 0;
    return Roots(v, 2, t1, t2);
}
