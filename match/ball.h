// The ball: one object per period, reached last in every broadcast. Skates
// act on it only through their ball fields (grab pulls it to a point ahead
// of the skate and holds it there, shot knocks it away); it flies under
// gravity and the surface's spring, and detects and scores goals.
#ifndef MATCH_BALL_H
#define MATCH_BALL_H

#include <cstddef>
#include <cstdint>

#include "engine/fixed.h"
#include "match/ship_state.h"

struct GameObject;
struct ObjectMessage;
struct OBJECT;

enum {
    BALL_PATH_POINTS = 60,  // every 5 ticks, 300 ticks ahead
    BALL_PATH_STEP = 5,
};

// Set by a bullet hit: ticks in which skates cannot act on the ball.
const uint16_t BALL_HIT_COOLDOWN = 15;
const int32_t GOAL_LINE_Y = 1950 << 16;     // the goal lines are y = +-1950.0
const int32_t GOAL_HALF_WIDTH = 90 << 16;   // a goal counts for |x| < 90.0
const int32_t GOAL_CHECK_Y = 1800 << 16;    // goals are looked for beyond +-1800.0

// Set by the goal check in the tick of a goal, cleared at the next check.
extern uint16_t GoalScoredFlag;

struct BallState {
    int32_t timeLeft;           // 16.16, 1.0 at the start of each tick
    VECTOR velocity;            // per tick
    int32_t previousX;          // at the last goal check beyond +-1800.0
    int32_t previousY;
    OBJECT* shadow;
    uint16_t animation;         // ticks; picks the shape's frame
    uint16_t heldLastTick;      // some skate held the ball last time it looked
    uint16_t cooldown;          // while non-zero skates cannot act on the ball
    GameObject* controller;     // set by the network ball-control message
    GameObject* knocker;        // knocked the ball out of another's hold
    VECTOR path[BALL_PATH_POINTS];
    uint16_t ticksSincePrediction;
    ReplayTrack replay;
};

static_assert(offsetof(BallState, velocity) == 4, "velocity follows the time left");
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(BallState, shadow) == 24, "shadow after the previous point");
static_assert(offsetof(BallState, controller) == 36, "controller after the three counters");
static_assert(offsetof(BallState, path) == 44, "path after the knocker");
static_assert(offsetof(BallState, ticksSincePrediction) == 764, "prediction age after the path");
static_assert(offsetof(BallState, replay) == 768, "replay track last");
#endif

// create, destroy, hit, tick, place, replay, action (the goal check); result
// 0 except for replay (1 when the replay has caught up with the recording).
int BallHandler(GameObject* ball, ObjectMessage* message);
// One step of flight from position: the surface's spring and mirror, gravity
// and drag on the ball's velocity; the new position out.
void BallPhysicsStep(GameObject* ball, const VECTOR* position, VECTOR* out);
// The predicted path: 300 steps without skates or collisions.
void PredictBallPath(GameObject* ball);

#endif
