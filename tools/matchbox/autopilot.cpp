/*
 * Drives one skate by writing the global Key flags once per tick from a small state machine held
 * in Autopilot. Each call steers by the phase it was entered with and then picks the next phase,
 * which takes effect on the following call. BearingTo supplies a signed angle, and Steer turns
 * that angle into turn and forward keys.
 */
#include "tools/matchbox/autopilot.h"

#include <cmath>

#include "match/game_object.h"
#include "match/keyboard.h"
#include "match/ship_state.h"

namespace {
const double GOAL_Y = 1950.0;
const double AIM_TOLERANCE = 4.0;     // degrees: close enough to go straight
const double THRUST_CONE = 70.0;      // degrees: thrust only roughly toward the target
const uint32_t WATCH_TICKS = 150;     // after a shot, before chasing again

double Units(int32_t v) { return v / 65536.0; }

// Degrees from the skate's forward direction (minus its nose) to the target,
// measured from +y toward +x.
double BearingTo(const GameObject* skate, double tx, double ty) {
    const auto* ship = static_cast<const ShipState*>(skate->state);
    const double fx = -Units(ship->nose.x), fy = -Units(ship->nose.y);
    const double dx = tx - Units(skate->transform.w[3]), dy = ty - Units(skate->transform.w[7]);
    // The swapped atan2 arguments put zero at +y and count positive toward +x. A skate facing +y
    // with its target due +x gets 90, so Steer presses left.
    const double forward = std::atan2(fx, fy), way = std::atan2(dx, dy);
    double a = (way - forward) * 180.0 / 3.14159265358979;
    while (a > 180) a -= 360;
    while (a < -180) a += 360;
    return a;
}

void Steer(const GameObject* skate, double tx, double ty, bool thrust) {
    const double a = BearingTo(skate, tx, ty);
    // The right turn key turns the skate from +x toward +y.
    KeyTurnRight = a < -AIM_TOLERANCE ? 1 : 0;
    KeyTurnLeft = a > AIM_TOLERANCE ? 1 : 0;
    // Beyond the cone the forward key is up and the skate only turns.
    KeyForward = thrust && std::fabs(a) < THRUST_CONE ? 1 : 0;
}
}  // namespace

const char* PhaseName(AutopilotPhase phase) {
    switch (phase) {
    case PHASE_CHASE: return "chase";
    case PHASE_CARRY: return "carry";
    case PHASE_CHARGE: return "charge";
    default: return "watch";
    }
}

void AutopilotKeys(Autopilot* pilot, GameObject* skate, const GameObject* ball) {
    const auto* ship = static_cast<const ShipState*>(skate->state);
    const double goalY = ship->team == 2 ? GOAL_Y : -GOAL_Y;
    const double y = Units(skate->transform.w[7]);
    // shootFromY is a distance from y = 0, mirrored by team: 100 units means y > 100 for team 2
    // and y < -100 otherwise.
    const bool pastShootLine = ship->team == 2 ? y > Units(pilot->shootFromY) : y < -Units(pilot->shootFromY);
    const AutopilotPhase before = pilot->phase;
    switch (pilot->phase) {
    case PHASE_CHASE:
        Steer(skate, Units(ball->transform.w[3]), Units(ball->transform.w[7]), true);
        KeyField = 0;
        // Carrying starts only above a count of 5 but ends at 0, so a brief touch does not flip
        // the phase.
        if (ship->hasBallCount > 5) pilot->phase = PHASE_CARRY;
        break;
    case PHASE_CARRY:
        Steer(skate, 0, goalY, true);
        KeyField = 0;
        if (!ship->hasBallCount) pilot->phase = PHASE_CHASE;
        else if (pastShootLine && std::fabs(BearingTo(skate, 0, goalY)) < AIM_TOLERANCE) pilot->phase = PHASE_CHARGE;
        break;
    case PHASE_CHARGE:
        Steer(skate, 0, goalY, true);
        KeyField = 1;
        if (!ship->hasBallCount) {
            pilot->phase = PHASE_CHASE;
        } else if (pilot->phaseTicks + 1 >= pilot->chargeTicks) {
            pilot->phase = PHASE_WATCH;  // the key comes up next tick: the shot
        }
        break;
    case PHASE_WATCH:
        KeyField = 0;
        KeyForward = KeyTurnLeft = KeyTurnRight = 0;
        if (pilot->phaseTicks >= WATCH_TICKS) pilot->phase = PHASE_CHASE;
        break;
    }
    // A phase's first call sees 0, so chargeTicks = 30 holds the field key for calls 0 to 29.
    pilot->phaseTicks = pilot->phase == before ? pilot->phaseTicks + 1 : 0;
}
