// The ball's handler: creation at the start of a period, the tick (frame,
// ground, sound, the skates' fields, flight, replay, prediction), the
// shadow, the replay and the goal check.
#include "match/ball.h"

#include <cstdlib>

#include "engine/instance.h"
#include "engine/locale.h"
#include "engine/object.h"
#include "match/ball_parts.h"
#include "match/collide_math.h"
#include "match/game_object.h"
#include "match/game_sounds.h"
#include "match/world.h"
#include "match/rules.h"
#include "match/skate_links.h"
#include "match/sound.h"
#include "match/surface.h"
#include "match/world.h"

namespace {
// Heights are 16.16 fixed point and z grows downward, so each lift or clearance below is
// subtracted to move something up.
const int32_t START_LIFT = 10 << 16;      // made 10.0 above the origin
const int32_t GROUND_CLEARANCE = 3 << 16; // a ball found under the ground is put 3.0 above it
// The ball's shadow lies 10.0 above the ground under it, as the skates' do.
const int32_t SHADOW_LIFT = 10 << 16;
const uint16_t PREDICTION_AGE = 30;       // a new prediction every 32 ticks

// writeIndex names the slot filled next, which is also the oldest entry once the ring has gone
// round. It wraps to 0 after REPLAY_ENTRIES - 1, so it is a valid index at all times.
void Record(GameObject* ball, ReplayTrack* track) {
    track->entries[track->writeIndex] = ball->transform;
    track->writeIndex = static_cast<uint16_t>(track->writeIndex + 1 >= REPLAY_ENTRIES ? 0 : track->writeIndex + 1);
}

// Returns 1 when memory or the list entry cannot be had, with ball->state not yet assigned. A
// missing template is no failure: the shape or shadow stays null, and later code tests for that.
int Create(GameObject* ball) {
    auto* state = static_cast<BallState*>(calloc(1, sizeof(BallState)));
    if (!state) return 1;
    if (ListAddTail(WorldObjectList, ball) != 0) {
        free(state);
        return 1;
    }
    ball->state = state;
    // A new ball is a new period: nothing may point at last period's skates.
    ResetPlayCounting();
    ball->shape = BallTemplate ? ShapeConstruct(BallTemplate) : nullptr;
    state->shadow = BallShadowTemplate ? ShapeConstruct(BallShadowTemplate) : nullptr;
    if (state->shadow) {
        MATRIX_rotate(&state->shadow->instance->local, 1, 1, -ANGLE_90);
        INSTANCE_update(state->shadow->instance);
    }
    MoveLocal(&ball->transform, 0, 0, -START_LIFT);
    ball->kind = KIND_BALL;
    if (WorldLocale) {
        if (ball->shape) LOCALE_add_instance(WorldLocale, ball->shape->instance);
        if (state->shadow) LOCALE_add_instance(WorldLocale, state->shadow->instance);
    }
    // Every slot gets the start position, so a replay that reads a slot not yet recorded still
    // shows the ball in a valid place.
    for (auto& entry : state->replay.entries) entry = ball->transform;
    state->replay.writeIndex = 0;
    PredictBallPath(ball);
    return 0;
}

// The shadow leaves the locale before it is destroyed, so the locale keeps no pointer to a dead
// instance. Clearing ball->state makes BallHandler ignore later messages other than a create.
void Destroy(GameObject* ball, BallState* state) {
    if (state && state->shadow) {
        if (WorldLocale) LOCALE_remove_instance(WorldLocale, state->shadow->instance);
        OBJECT_destroy(state->shadow);
    }
    free(state);
    ball->state = nullptr;
}

void Tick(GameObject* ball, BallState* state) {
    state->timeLeft = FIXED_ONE;
    // Each of the four frames lasts 8 ticks: at count 17, 17 >> 3 is 2, so frame 2 shows. The
    // 16-bit wrap falls on a multiple of 32 and causes no jump.
    if (ball->shape) OBJECT_set_frame(ball->shape, (state->animation >> 3) & 3);
    state->animation = static_cast<uint16_t>(state->animation + 1);

    VECTOR p = {ball->transform.w[3], ball->transform.w[7], ball->transform.w[11]};
    const int32_t ground = GroundHeight(p.x, p.y, nullptr);
    // A larger z is lower. With ground at 0 and the ball at 5.0, the ball is put at -3.0; its
    // velocity is kept.
    if (ground < p.z) {
        p.z = WrapSub(ground, GROUND_CLEARANCE);
        MATRIX_set_translation_v(&ball->transform, &p);
    }

    if (SoundOn && LocalShip) {
        const VECTOR local = {LocalShip->transform.w[3], LocalShip->transform.w[7], 0};
        SetWaveVolume(BallWave, -(PlaneDistance(local, p) >> 16));
    }

    // The fields change the velocity, so they must run before the flight step that uses it.
    BallFieldsAct(ball, state, &p);

    VECTOR next;
    BallPhysicsStep(ball, &p, &next);
    MATRIX_identity(&ball->transform);  // the ball never turns
    MATRIX_set_translation_v(&ball->transform, &next);

    Record(ball, &state->replay);

    // The test uses the count before the increment: after a reset, 32 ticks see ages 0 to 31, and
    // only 31 exceeds the limit.
    const uint16_t age = state->ticksSincePrediction;
    state->ticksSincePrediction = static_cast<uint16_t>(age + 1);
    if (age > PREDICTION_AGE) {
        PredictBallPath(ball);
        state->ticksSincePrediction = 0;
    }
}

void Place(GameObject* ball, BallState* state) {
    if (!state->shadow) return;
    INSTANCE* shadow = state->shadow->instance;
    const int32_t ground = GroundHeight(ball->transform.w[3], ball->transform.w[7], nullptr);
    // Starting from identity keeps the turn below from adding up over successive calls.
    MATRIX_identity(&shadow->local);
    MATRIX_set_translation(&shadow->local, ball->transform.w[3], ball->transform.w[7],
                           WrapSub(ground, SHADOW_LIFT));
    INSTANCE_update(shadow);
    MATRIX_rotate(&shadow->local, 1, 3, ANGLE_90);
    INSTANCE_update(shadow);
}

// Shows the entry at readIndex without advancing it. An index out of range ends the replay with
// the ball unmoved.
int Replay(GameObject* ball, BallState* state) {
    ReplayTrack& track = state->replay;
    if (track.readIndex >= REPLAY_ENTRIES) return 1;
    ball->transform = track.entries[track.readIndex];
    return track.readIndex == track.writeIndex ? 1 : 0;
}
}  // namespace

int BallHandler(GameObject* ball, ObjectMessage* message) {
    auto* state = static_cast<BallState*>(ball->state);
    // Creation comes before the null test because the state does not exist until then.
    if (message->type == MSG_CREATE) return Create(ball);
    if (!state) return 0;
    switch (message->type) {
    case MSG_DESTROY:
        Destroy(ball, state);
        return 0;
    case MSG_HIT:
        // A hit makes the old path stale, so it is predicted anew at once and the age restarts.
        PredictBallPath(ball);
        state->ticksSincePrediction = 0;
        return 0;
    case MSG_TICK:
        Tick(ball, state);
        return 0;
    case MSG_PLACE:
        Place(ball, state);
        return 0;
    case MSG_REPLAY:
        return Replay(ball, state);
    case MSG_ACTION:
        if (!ball->remote) BallGoalCheck(ball, state);
        return 0;
    default:
        return 0;
    }
}
