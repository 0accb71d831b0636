// The human skate's tick: input, ball field, thrust, turning, the hover step,
// aim help, rules, energy and the replay record.
#include <cstdint>

#include "engine/fixed.h"
#include "engine/matrix.h"
#include "match/game_object.h"
#include "match/hover.h"
#include "match/joystick.h"
#include "match/keyboard.h"
#include "match/rules.h"
#include "match/skate.h"
#include "match/skate_links.h"
#include "match/surface.h"

namespace {

const int32_t kUnderGroundLift = 3 << 16;
const int32_t kRightingLift = -(2 << 16);   // z grows downward: up
const int32_t kJumpPush = 2 << 16;
const int32_t kRollUpsideDown = FIXED_ONE;  // degrees per tick
const int32_t kRollJump = -(FIXED_ONE / 4);
// The first raw lengths that are no longer below 0.15, 0.30 and 0.45.
const int32_t kRegainLow = 9831;    // 0.15 is 9830.4 raw
const int32_t kRegainMid = 19661;   // 0.30 is 19660.8
const int32_t kRegainHigh = 29492;  // 0.45 is 29491.2
const int32_t kSideDrag = 62259;    // 0.95
const int32_t kGoalLine = 1950 << 16;
const int32_t kGoalPost = 90 << 16;
const int32_t kAimWindow = 3 << 16;  // degrees
const uint32_t kHintHoldsBall = 16;
const uint32_t kHintHoldsLong = 32;
const uint32_t kHintHoldsLonger = 128;
const uint32_t kHintSlide = 32;
const uint32_t kHintBoost = 128;
const uint32_t kHoldsLongMs = 45000;
const uint32_t kHoldsLongerMs = 90000;

int32_t Whole(int32_t n) { return int32_t(uint32_t(n) << 16); }

VECTOR ThirdColumn(const MATRIX& m) { return {m.w[2], m.w[6], m.w[10]}; }

// Turns the spin about its own heading axis: round the nose's ground
// heading, by the roll about the second axis, and back.
void Roll(ShipState* state, int32_t degrees)
{
    int32_t a = VectorHeading(state->nose.y, state->nose.x);
    MATRIX_rotate(&state->spin, 1, 3, a);
    MATRIX_rotate(&state->spin, 1, 2, degrees);
    MATRIX_rotate(&state->spin, 1, 3, WrapNeg(a));
}

void OfferHint(const ShipState* state)
{
    if (!BeginnerHintsOn || PendingHint || !state->hasBallCount) return;
    uint32_t held = MatchClock() - StartClock;
    if (!(ShownHints & kHintHoldsBall))
        PendingHint = kHintHoldsBall;
    else if (held > kHoldsLongMs && !(ShownHints & kHintHoldsLong))
        PendingHint = kHintHoldsLong;
    else if (held > kHoldsLongerMs && !(ShownHints & kHintHoldsLonger))
        PendingHint = kHintHoldsLonger;
}

void ReadInput(ShipState* state)
{
    switch (InputType) {
    case 0:
        if (TicksDone % SHIP_JOYSTICK_PERIOD == 0) ReadJoystick(&state->input);
        break;
    case 2:
        KeyFlagsToInput(&state->input);
        break;
    default:  // the mouse: the game window writes the input record
        break;
    }
}

// Thrust in the skate's own axes from the input, with the upside-down,
// boost and jump states, then the turn rate.
void Steer(GameObject* object, ShipState* state)
{
    const SkateRecord& skate = state->skate;
    const int32_t sideways = Whole(WrapSub(128, int32_t(state->input.x)));
    const bool slide = state->input.buttons & SHIP_BUTTON_SLIDE;
    VECTOR thrust = {0, 0, Whole(WrapSub(128, int32_t(state->input.y)))};
    if (slide) {
        thrust.x = WrapNeg(FixedMul(sideways, skate.SlideThrustFactor));
        ShownHints |= kHintSlide;
    }
    if (state->upsideDown > SHIP_UPSIDE_DOWN_RIGHTING) {
        if (++state->upsideDown > SHIP_UPSIDE_DOWN_RESET) state->upsideDown = 0;
        thrust.y = kRightingLift;
        Roll(state, kRollUpsideDown);
    } else if (state->boost) {
        ShownHints |= kHintBoost;
        state->boost--;
        thrust.x = slide ? WrapNeg(FixedMul(2 * FIXED_ONE, FixedMul(sideways, skate.SlideThrustFactor))) : 0;
        thrust.y = 0;
        thrust.z = FixedMul(2 * FIXED_ONE, thrust.z);
    } else if (state->jump) {
        state->jump--;
        thrust.y = kJumpPush;
        Roll(state, kRollJump);
    }
    thrust.z = WrapNeg(FixedMul(thrust.z, thrust.z > 0 ? skate.ThrustFactor : skate.ReverseThrustFactor));
    VectorRotate(&thrust, &state->acceleration, &object->transform);

    state->energy += EnergyRegain(FastLength(&state->acceleration));
    state->turnRate = slide ? 0 : FixedMul(sideways, skate.TurnFactor);
}

}  // namespace

int32_t WrapHeading(int32_t angle)
{
    int64_t a = angle;
    while (a > ANGLE_180) a -= ANGLE_360;
    while (a < -ANGLE_180) a += ANGLE_360;
    return int32_t(a);
}

int32_t EnergyRegain(int32_t push)
{
    return push < kRegainLow ? 3 : push < kRegainMid ? 2 : push < kRegainHigh ? 1 : 0;
}

void KeyFlagsToInput(JoyInfoEx* input)
{
    input->x = KeySlideRight ? 255 : KeySlideLeft ? 0 : KeyTurnRight ? 255 : KeyTurnLeft ? 0 : 128;
    input->y = KeyReverse ? 255 : KeyForward ? 0 : 128;
    input->buttons = (KeyField ? uint32_t(SHIP_BUTTON_FIELD) : 0u) |
                     (KeySlide || KeySlideLeft || KeySlideRight ? uint32_t(SHIP_BUTTON_SLIDE) : 0u);
}

void UpdateBallField(ShipState* state)
{
    const uint32_t buttons = state->input.buttons;
    if (buttons & SHIP_BUTTON_FIELD) {
        state->energy -= SHIP_FIELD_COST;
        if (state->hasBallCount) {
            state->ballField = -1;
            state->shotState = 1;  // armed: the release shoots
        } else {
            state->ballField = 1;
        }
        if (state->shotStrength < SHIP_SHOT_STRENGTH_MAX) state->shotStrength++;
    } else if (buttons & SHIP_BUTTON_FIELD_OFF) {
        state->ballField = 0;
        state->shotState = 0;
    } else if (state->shotState == 1) {
        state->ballField = 1;
        state->shotState = -SHIP_SHOT_FIELD_OFF;
    } else if (state->shotState < 0) {
        state->ballField = 0;
        state->shotState++;
    } else {
        state->shotStrength = 0;
        state->ballField = -1;
    }
}

// Angles are measured from the direction to the goal's centre, so the goal
// mouth never straddles the +-180 wrap: the team attacking y = -1950 looks
// toward heading 180, where the two post angles lie on either side of the
// wrap, and comparing them as they stand would never find the nose between
// them. Which post lies on which side depends on the direction of attack,
// so the nose counts as between them in either order.
int32_t AimHelpTurn(uint16_t team, const VECTOR* position, const VECTOR* nose, const VECTOR* noseBefore)
{
    const int32_t goalY = team == 1 ? -kGoalLine : kGoalLine;
    const int32_t dy = WrapSub(goalY, position->y);
    const int32_t aR = WrapHeading(WrapNeg(VectorHeading(WrapSub(kGoalPost, position->x), dy)));
    const int32_t aL = WrapHeading(WrapNeg(VectorHeading(WrapSub(-kGoalPost, position->x), dy)));
    const int32_t aC = WrapHeading(WrapNeg(VectorHeading(WrapNeg(position->x), dy)));
    const int32_t h = WrapHeading(ANGLE_180 - VectorHeading(nose->x, nose->y));
    const int32_t hp = WrapHeading(ANGLE_180 - VectorHeading(noseBefore->x, noseBefore->y));
    const int32_t toR = WrapHeading(aR - aC), toL = WrapHeading(aL - aC), toH = WrapHeading(h - aC);
    const int32_t low = toR < toL ? toR : toL, high = toR < toL ? toL : toR;
    if (!(low < toH && toH < high) || toH >= kAimWindow || toH <= -kAimWindow) return 0;
    return WrapHeading(hp - h) / 2;  // halved toward zero
}

void HumanShipTick(GameObject* object)
{
    ShipState* state = static_cast<ShipState*>(object->state);
    MATRIX& t = object->transform;
    state->timeLeft = FIXED_ONE;

    VECTOR normal;
    int32_t ground = GroundHeight(t.w[3], t.w[7], &normal);
    if (ground < t.w[11]) MATRIX_set_translation(&t, t.w[3], t.w[7], WrapSub(ground, kUnderGroundLift));

    if (object == LocalShip) {
        OfferHint(state);
        ReadInput(state);
        UpdateBallField(state);
        Steer(object, state);
    }

    if (state->freeze) {
        state->freeze--;
    } else {
        state->velocity.x = WrapAdd(state->velocity.x, state->acceleration.x);
        state->velocity.y = WrapAdd(state->velocity.y, state->acceleration.y);
        state->velocity.z = WrapAdd(state->velocity.z, state->acceleration.z);
    }
    if (state->skate.name[0] == 'B') {
        VECTOR own;
        VectorRotateTransposed(&state->velocity, &own, &t);
        own.x = FixedMul(own.x, kSideDrag);
        VectorRotate(&own, &state->velocity, &t);
    }
    if (state->turnRate) MATRIX_rotate(&state->spin, 1, 3, WrapNeg(state->turnRate));

    const VECTOR position = {t.w[3], t.w[7], t.w[11]};
    VECTOR next;
    HoverPhysicsStep(object, &position, &next);

    if (state->hasBallCount) {
        VECTOR nose = ThirdColumn(t);
        int32_t turn = AimHelpTurn(state->team, &next, &nose, &state->nose);
        if (turn) MATRIX_rotate(&state->spin, 1, 3, turn);
    }
    state->nose = ThirdColumn(t);
    MATRIX_set_translation_v(&t, &next);

    EnforceRules(object);
    if (state->energy > SHIP_ENERGY_MAX) state->energy = SHIP_ENERGY_MAX;

    ReplayTrack& track = state->replay;
    track.entries[track.writeIndex % REPLAY_ENTRIES] = t;
    track.writeIndex = uint16_t((track.writeIndex + 1) % REPLAY_ENTRIES);
}
