// The trio opponents: the three brains of an all-computer 3-a-side team.
// The captain plays the ball and every frame writes both partners' states;
// the two supports carry them out and choose by themselves only when a
// ShootAway ends. When a partner gets the ball the captain hands it the
// captain's handler, so there is one captain at a time.
#ifndef BRAINS_TRIO_OPPONENTS_H
#define BRAINS_TRIO_OPPONENTS_H

#include <cstdint>

#include "brains/team_play.h"

// role 0 for the member created as captain, 1 and 2 for the supports.
TrioBrainArgs* MakeTrioOpponentArgs(uint16_t team, uint16_t role, GameObject* opponentA, GameObject* opponentB,
                                    GameObject* opponentC, GameObject* partner1, GameObject* partner2,
                                    GameObject* ball, VECTOR* start, int32_t heading, const char* playerFile,
                                    const char* skateFile);
// Both partners into the tail; every ring record gets each one's x and y.
void LinkTrioPartners(GameObject* brain, GameObject* partner1, GameObject* partner2);
int TrioLeadHandler(GameObject* object, ObjectMessage* message);
int TrioSupportHandler(GameObject* object, ObjectMessage* message);

extern const BrainKind TrioLeadKind;
extern const BrainKind TrioSupportKind;
TrioOpponentTail* TrioOpponentTailOf(GameObject* object);

// The screen a member at ball distance d takes, or GetOpen.
uint16_t ScreenChoice(const TeamView& v, int32_t d);
// The partners' states while the captain's side keeps the ball.
TeamChoice TrioPartnerChoice(const TeamView& v);
// All three states while the captain does not hold the ball.
TeamChoice TrioTeamChoice(const TeamView& v);
// The support's choice when its ShootAway ends.
uint16_t TrioSupportChoice(const TeamView& v);
// The support's GetOpen target; mirrored in x when a partner of a lower role
// is in FallBack.
VECTOR OpenSpot(const BrainThink* think, const TeamView& v, bool mirrored);

void TrioLeadStep(BrainThink* think);
void TrioLeadAfterGoal(BrainThink* think);  // all three mark by role
void TrioLeadAfterMistakes(BrainThink* think);  // ShootAway kept, the role swap
void TrioSupportStep(BrainThink* think);

#endif
