// Where a chasing skate should go for the ball: the first point of the
// ball's predicted path (60 points, 5 ticks apart) that it can reach in time
// by a simple estimate (5.0 per tick plus a reach of 130.0, with a turning
// term from its heading).
#ifndef BRAINS_INTERCEPT_H
#define BRAINS_INTERCEPT_H

#include <cstdint>

#include "engine/fixed.h"

struct GameObject;
struct ShipState;

// The path reaches 300 ticks ahead; a longer limit counts as 300.
const int16_t INTERCEPT_LIMIT_MAX = 300;

// ball: the live ball (its transform and predicted path); chaser: the
// skate's position; chaserState: only its heading vector is read; limit:
// LookAhead; start: the delay field (the walk starts that many ticks in).
void PredictIntercept(const GameObject* ball, const VECTOR* chaser, const ShipState* chaserState, int16_t limit,
                      int16_t start, VECTOR* point);

#endif
