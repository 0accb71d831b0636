// Pushing an overlapping pair apart after the contacts of a tick have been
// answered.
#include "match/collide.h"
#include "match/collide_parts.h"

namespace {
// The units are 16.16 fixed point. Each overlap limit is smaller than its gap, so a pair that has
// been pushed apart ends beyond the limit that triggered the push.
const int32_t SKATE_OVERLAP = 10 << 16;
const int32_t SKATE_GAP = 20 << 16;
const int32_t BALL_OVERLAP = 22 << 16;
const int32_t BALL_GAP = 32 << 16;
const int32_t BALL_POST_OVERLAP = 34 << 16;
const int32_t BALL_POST_GAP = 44 << 16;

// Steps o by h along d / length, so length must not be 0. A flat move drops the z part while
// length still includes it, so with a height difference the step is shorter than h.
void Move(GameObject* o, int32_t h, const VECTOR& d, int32_t length, bool flat) {
    MATRIX_translate(&o->transform, FixedMul(h, FixedDiv(d.x, length)), FixedMul(h, FixedDiv(d.y, length)),
                     flat ? 0 : FixedMul(h, FixedDiv(d.z, length)));
}
}  // namespace

// Returns 1 when something was moved. Ordering by kind lets each mixed case know which object is
// a; d points from b to a, so a positive h drives a away from b.
int32_t SeparateOverlap(GameObject* a, GameObject* b) {
    if (a->kind > b->kind) {
        GameObject* t = a;
        a = b;
        b = t;
    }
    const VECTOR pa = ObjectPosition(a);
    const VECTOR pb = ObjectPosition(b);
    const VECTOR d = {WrapSub(pa.x, pb.x), WrapSub(pa.y, pb.y), WrapSub(pa.z, pb.z)};
    const int32_t length = FastLength(&d);
    if (length == 0) return 0;
    switch (a->kind | b->kind) {
    case KIND_SHIP: {
        const int32_t rr = WrapAdd(SkateRadius(a), SkateRadius(b));
        if (WrapAdd(rr, SKATE_OVERLAP) <= length) return 0;
        // Radii summing to 100.0 at distance 90.0 give h = (100 - 90 + 20) / 2 = 15.0. Each ship
        // moves that far, leaving 120.0 between them.
        const int32_t h = WrapAdd(WrapSub(rr, length), SKATE_GAP) >> 1;
        Move(a, h, d, length, false);
        Move(b, WrapNeg(h), d, length, false);
        return 1;
    }
    case KIND_SHIP | KIND_BALL: {
        const int32_t rs = SkateRadius(a);
        if (WrapAdd(rs, BALL_OVERLAP) <= length) return 0;
        const int32_t h = WrapAdd(WrapSub(rs, length), BALL_GAP) >> 1;
        Move(a, h, d, length, false);
        Move(b, WrapNeg(h), d, length, false);
        return 1;
    }
    case KIND_SHIP | KIND_POST: {
        const int32_t rs = SkateRadius(a);
        if (WrapAdd(rs, BALL_OVERLAP) <= length) return 0;
        // The post stays put, so the ship takes the whole correction instead of half.
        Move(a, WrapAdd(WrapSub(rs, length), BALL_GAP), d, length, true);
        return 1;
    }
    case KIND_BALL | KIND_POST:
        if (length >= BALL_POST_OVERLAP) return 0;
        Move(a, WrapSub(BALL_POST_GAP, length), d, length, true);
        return 1;
    default:
        return 0;
    }
}
