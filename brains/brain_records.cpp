/*
 * Turns a state number into its trace name by using it directly as an index, so the names must
 * stand in the order of BrainState.
 */
#include "brains/brain_records.h"

namespace {
const char* const kStateNames[] = {
    "none",         "CarryBall",   "AfterShot",    "ShootAway",   "TurnAndShoot", "SoloDefend", "ChaseBall",
    "GetOpen",      "Defend",      "FallBack",     "TeamCarryBall", "ScreenNearer", "ShootNow", "ScreenA",
    "ScreenB",      "GoToGoal",    "TailToGoal",   "ReverseCarry", "SpinToGoal",  "Guard",      "SlowCarry",
    "SlideAround",  "TailAlign",   "MarkOpponent", "TrioScreenB", "TrioScreenC", "ReceivePass",
};
// This checks the count alone; two names in swapped places would still compile.
static_assert(sizeof kStateNames / sizeof kStateNames[0] == BRAIN_STATE_LAST + 1, "a name for every state");
}  // namespace

const char* BrainStateName(uint16_t state)
{
    return state >= BRAIN_STATE_FIRST && state <= BRAIN_STATE_LAST ? kStateNames[state] : kStateNames[0];
}
