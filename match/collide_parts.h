// Small readers shared by the collision modules: an object's position,
// velocity, time left and radius, and the ground-plane distance estimate.
#ifndef MATCH_COLLIDE_PARTS_H
#define MATCH_COLLIDE_PARTS_H

#include <cstdint>

#include "engine/fixed.h"
#include "match/collide.h"
#include "match/game_object.h"
#include "match/ship_state.h"

inline VECTOR ObjectPosition(const GameObject* o) {
    return {o->transform.w[3], o->transform.w[7], o->transform.w[11]};
}

inline void SetObjectPosition(GameObject* o, const VECTOR& p) {
    MATRIX_set_translation_v(&o->transform, &p);
}

// Posts (and anything without a moving state) stand still for the whole tick.
inline bool IsMoving(const GameObject* o) {
    return o->state && (o->kind == KIND_SHIP || o->kind == KIND_BALL || o->kind == KIND_BULLET);
}

inline MovingState* Moving(GameObject* o) { return static_cast<MovingState*>(o->state); }

inline VECTOR ObjectVelocity(const GameObject* o) {
    if (!IsMoving(o)) return {0, 0, 0};
    return static_cast<const MovingState*>(o->state)->velocity;
}

inline int32_t ObjectTimeLeft(const GameObject* o) {
    if (!IsMoving(o)) return FIXED_ONE;
    return static_cast<const MovingState*>(o->state)->timeLeft;
}

inline ShipState* Ship(GameObject* o) {
    return o->kind == KIND_SHIP ? static_cast<ShipState*>(o->state) : nullptr;
}

inline int32_t SkateRadius(const GameObject* o) {
    const auto* s = o->kind == KIND_SHIP ? static_cast<const ShipState*>(o->state) : nullptr;
    return s ? s->skate.Radius : 0;
}

inline uint32_t Magnitude32(int32_t v) {
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

// The larger of |dx| and |dy| plus half the smaller (16.16).
inline int32_t PlaneEstimate(int32_t dx, int32_t dy) {
    const uint32_t ax = Magnitude32(dx);
    const uint32_t ay = Magnitude32(dy);
    const uint32_t big = ax > ay ? ax : ay;
    const uint32_t small = ax > ay ? ay : ax;
    return static_cast<int32_t>(big + (small >> 1));
}

#endif
