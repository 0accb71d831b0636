/*
 * Walks the ball's predicted path until the chaser's estimated reach exceeds its distance to the
 * point, or the tick limit ends the walk with the last point taken.
 */
#include "brains/intercept.h"

#include "brains/steering.h"
#include "match/ball.h"
#include "match/game_object.h"
#include "match/ship_state.h"

namespace {
const int32_t kTickReach = 5 << 16;    // covered per tick
const int32_t kReach = 130 << 16;      // reached without moving
}  // namespace

void PredictIntercept(const GameObject* ball, const VECTOR* chaser, const ShipState* chaserState, int16_t limit,
                      int16_t start, VECTOR* point)
{
    const BallState* b = static_cast<const BallState*>(ball->state);
    VECTOR p = {ball->transform.w[3], ball->transform.w[7], ball->transform.w[11]};
    // The path has points for tick indices below 300 only.
    const int32_t end = limit > INTERCEPT_LIMIT_MAX ? INTERCEPT_LIMIT_MAX : limit;
    const int32_t s = start < 0 ? 0 : start;
    // With a start at or past the limit there is nothing to walk, and the ball's present position
    // is the answer.
    int32_t t = s;
    if (t >= end) {
        *point = p;
        return;
    }
    for (;;) {
        const int32_t e = HeadingAngle(chaserState->nose, *chaser, p) / FIXED_ONE;  // whole degrees, toward 0
        int32_t n = t - e / 2 - s;
        // At least one tick counts, so the reach is never below 5.0 + 130.0 = 135.0.
        if (n < 1) n = 1;
        const int32_t d = OctagonalDistanceTo(*chaser, p);
        const int64_t budget = int64_t(FixedMul(n << 16, kTickReach)) + kReach;
        if (budget > d) break;
        // t is below 300 here, so the index is at most 299 / 5 = 59, the last path point.
        p = b->path[t / BALL_PATH_STEP];
        t += 10;
        if (t >= end) break;
    }
    *point = p;
}
