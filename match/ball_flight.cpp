// The ball's flight: the surface's spring within 20.0 of it, a mirror when
// the ball is under it, gravity and drag; and the path it is expected to fly.
#include "match/ball.h"
#include "match/collide_math.h"
#include "match/game_object.h"
#include "match/surface.h"

namespace {
const int32_t SPRING_REACH = 20 << 16;
const int32_t DAMPING = 26214;   // 0.4
const int32_t SPRING = 32768;    // 0.5
const int32_t GRAVITY = 58982;   // 0.9 per tick, z down
const int32_t DRAG = 64881;      // 0.99

void SubtractAlong(VECTOR* v, const VECTOR& n, int32_t k) {
    v->x = WrapSub(v->x, FixedMul(k, n.x));
    v->y = WrapSub(v->y, FixedMul(k, n.y));
    v->z = WrapSub(v->z, FixedMul(k, n.z));
}

// One step of velocity v from p; the position after it out.
void Step(VECTOR* v, const VECTOR* p, VECTOR* out) {
    VECTOR n;
    const int32_t d = SurfaceDistance(p->x, p->y, p->z, &n);
    if (d >= 0 && d < SPRING_REACH) {
        SubtractAlong(v, n, FixedMul(DAMPING, Dot(*v, n)));
        SubtractAlong(v, n, FixedMul(SPRING, WrapSub(SPRING_REACH, d)));
    } else if (d < 0) {
        const int32_t k = Dot(*v, n);
        SubtractAlong(v, n, WrapAdd(k, k));
    }
    v->z = WrapAdd(v->z, GRAVITY);
    v->x = FixedMul(v->x, DRAG);
    v->y = FixedMul(v->y, DRAG);
    v->z = FixedMul(v->z, DRAG);
    *out = {WrapAdd(p->x, v->x), WrapAdd(p->y, v->y), WrapAdd(p->z, v->z)};
}
}  // namespace

void BallPhysicsStep(GameObject* ball, const VECTOR* position, VECTOR* out) {
    auto* state = static_cast<BallState*>(ball->state);
    Step(&state->velocity, position, out);
}

void PredictBallPath(GameObject* ball) {
    auto* state = static_cast<BallState*>(ball->state);
    VECTOR v = state->velocity;
    VECTOR p = {ball->transform.w[3], ball->transform.w[7], ball->transform.w[11]};
    for (int32_t i = 0; i < BALL_PATH_POINTS * BALL_PATH_STEP; ++i) {
        VECTOR next;
        Step(&v, &p, &next);
        p = next;
        if ((i + 1) % BALL_PATH_STEP == 0) state->path[i / BALL_PATH_STEP] = p;
    }
}
