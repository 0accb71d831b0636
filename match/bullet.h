// Bullets, fired two at a time by a skate: they fly straight, burst when
// they reach the ground or hit something, and leave an impact effect.
#ifndef MATCH_BULLET_H
#define MATCH_BULLET_H

#include <cstddef>
#include <cstdint>

#include "engine/fixed.h"

struct GameObject;
struct ObjectMessage;

// A bullet ends after this many ticks of flight.
const uint16_t BULLET_LIFETIME = 100;

struct BulletState {
    int32_t timeLeft;  // 16.16, 1.0 at the start of every tick
    VECTOR velocity;   // per tick, set by the firing skate
    uint32_t owner;    // id of the skate that fired it
    uint16_t age;      // ticks
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(BulletState, velocity) == 4, "velocity follows the time left");
static_assert(offsetof(BulletState, owner) == 16, "owner after the velocity");
static_assert(offsetof(BulletState, age) == 20, "age after the owner");
#endif

// create (param: owner id), destroy, hit, tick, action (activation of a
// bullet from the network); result 0.
int BulletHandler(GameObject* object, ObjectMessage* message);

#endif
