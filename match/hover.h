// The hover step of a skate: three hover points feel the ground through a
// spring within 25.0 of it, gravity pulls and friction damps, and the
// skate's orientation is rebuilt from where the three points end up.
#ifndef MATCH_HOVER_H
#define MATCH_HOVER_H

#include <cstdint>

#include "engine/fixed.h"

struct GameObject;

const int32_t HOVER_RANGE = 1638400;     // 25.0: the spring's reach
const int32_t HOVER_SPRING = 19661;      // 0.3
const int32_t HOVER_GRAVITY = 26214;     // 0.4 per tick, z down
const int32_t HOVER_LEVEL = 3277;        // 0.05: up axis within this of straight down

// One tick for a skate object (state: ShipState): moves its velocity and
// spin, turns its transform's rotation and writes position + velocity to
// newPosition. The translation of the transform is left to the caller.
void HoverPhysicsStep(GameObject* skate, const VECTOR* position, VECTOR* newPosition);

#endif
