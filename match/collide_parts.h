// Small readers shared by the collision modules: an object's position,
// velocity, time left and radius, and the ground-plane distance estimate.
#ifndef MATCH_COLLIDE_PARTS_H
#define MATCH_COLLIDE_PARTS_H

#include <cstdint>

#include "match/collide_math.h"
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

#endif
