// Vector arithmetic of the collisions, the ball and the rules, in 16.16 with
// 32-bit wrap: the ground-plane distance estimate, dot products, scaled
// sums and differences.
#ifndef MATCH_COLLIDE_MATH_H
#define MATCH_COLLIDE_MATH_H

#include <cstdint>

#include "engine/fixed.h"

inline uint32_t Magnitude32(int32_t v) {
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

// The larger of |dx| and |dy| plus half the smaller.
inline int32_t PlaneEstimate(int32_t dx, int32_t dy) {
    const uint32_t ax = Magnitude32(dx);
    const uint32_t ay = Magnitude32(dy);
    const uint32_t big = ax > ay ? ax : ay;
    const uint32_t small = ax > ay ? ay : ax;
    return static_cast<int32_t>(big + (small >> 1));
}

// PlaneEstimate between two points (x and y only).
inline int32_t PlaneDistance(const VECTOR& a, const VECTOR& b) {
    return PlaneEstimate(WrapSub(a.x, b.x), WrapSub(a.y, b.y));
}

inline int32_t Dot(const VECTOR& a, const VECTOR& b) {
    return WrapAdd(WrapAdd(FixedMul(a.x, b.x), FixedMul(a.y, b.y)), FixedMul(a.z, b.z));
}
inline VECTOR Scaled(const VECTOR& v, int32_t k) {
    return {FixedMul(v.x, k), FixedMul(v.y, k), FixedMul(v.z, k)};
}
inline VECTOR Sum(const VECTOR& a, const VECTOR& b) {
    return {WrapAdd(a.x, b.x), WrapAdd(a.y, b.y), WrapAdd(a.z, b.z)};
}
inline VECTOR Difference(const VECTOR& a, const VECTOR& b) {
    return {WrapSub(a.x, b.x), WrapSub(a.y, b.y), WrapSub(a.z, b.z)};
}

#endif
