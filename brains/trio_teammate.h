// The trio teammate: the two computer members of a 3-a-side team with a
// human (roles 0 and 1). The pair teammate's design widened to two partners
// and three opponents: it passes to the better placed partner, shoots,
// chases, falls back, screens one of three opponents, gets open, goes to a
// spot before the goal and carries out orders; it shows heads-up texts in
// GetOpen and GoToGoal.
#ifndef BRAINS_TRIO_TEAMMATE_H
#define BRAINS_TRIO_TEAMMATE_H

#include <cstdint>

#include "brains/team_play.h"

TrioBrainArgs* MakeTrioTeammateArgs(uint16_t team, uint16_t role, GameObject* opponentA, GameObject* opponentB,
                                    GameObject* opponentC, GameObject* partner1, GameObject* partner2,
                                    GameObject* ball, VECTOR* start, int32_t heading, const char* playerFile,
                                    const char* skateFile);
void LinkTrioTeammatePartners(GameObject* teammate, GameObject* partner1, GameObject* partner2);
void LinkTrioTeammateOpponents(GameObject* teammate, GameObject* opponentA, GameObject* opponentB,
                               GameObject* opponentC);
int TrioTeammateHandler(GameObject* object, ObjectMessage* message);

extern const BrainKind TrioTeammateKind;
TrioTeammateTail* TrioTeammateTailOf(GameObject* object);

// The off-ball choice (TC3) from the given step (1, 3 or 4) on.
uint16_t TrioTeammateChoice(const TeamView& v, int fromStep);
// Its ordered variant (TC3o) for the off-ball states: an ordered brain keeps
// state unless it is the nearest of its team with the ball within
// LeaveStateDistance.
uint16_t TrioTeammateOrderedChoice(const TeamView& v, uint32_t flags, uint16_t state);
void TrioTeammatePreSwitch(BrainThink* think);
void TrioTeammateStep(BrainThink* think);

#endif
