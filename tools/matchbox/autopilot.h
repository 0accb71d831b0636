// The sandbox's scripted driver: key presses that take a skate to the ball,
// carry it toward the attacked goal and shoot from a set distance.
#ifndef TOOLS_MATCHBOX_AUTOPILOT_H
#define TOOLS_MATCHBOX_AUTOPILOT_H

#include <cstdint>

struct GameObject;

enum AutopilotPhase {
    PHASE_CHASE,   // to the ball, grab field on
    PHASE_CARRY,   // holding it, toward the goal
    PHASE_CHARGE,  // field key held: the shot charges
    PHASE_WATCH,   // the shot is away
};

struct Autopilot {
    AutopilotPhase phase;
    int32_t shootFromY;     // 16.16: the shot is charged once past this y
    uint32_t chargeTicks;   // field key held this long before the release
    uint32_t phaseTicks;    // ticks in the current phase
};

const char* PhaseName(AutopilotPhase phase);

// Sets the in-game keyboard's key flags for this tick of skate (the local
// skate) chasing ball and scoring on the goal line of its team.
void AutopilotKeys(Autopilot* pilot, GameObject* skate, const GameObject* ball);

#endif
