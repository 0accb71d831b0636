// The pair opponents: the two brains of an all-computer 2-a-side team. The
// lead plays the ball and every frame also chooses its partner's state; the
// support carries that state out and chooses by itself only when its
// ShootAway ends and while it waits for a pass. When the support gets the
// ball the lead hands it the lead's handler and takes the support's.
#ifndef BRAINS_PAIR_OPPONENTS_H
#define BRAINS_PAIR_OPPONENTS_H

#include <cstdint>

#include "brains/team_play.h"

// role 1 for the member created as lead, 0 for the support.
PairBrainArgs* MakePairOpponentArgs(uint16_t team, uint16_t role, GameObject* opponentA, GameObject* opponentB,
                                    GameObject* partner, GameObject* ball, VECTOR* start, int32_t heading,
                                    const char* playerFile, const char* skateFile);
// The partner into the tail and all 100 ring records.
void LinkPairPartner(GameObject* brain, GameObject* partner);
int PairLeadHandler(GameObject* object, ObjectMessage* message);
int PairSupportHandler(GameObject* object, ObjectMessage* message);

extern const BrainKind PairLeadKind;
extern const BrainKind PairSupportKind;
PairOpponentTail* PairOpponentTailOf(GameObject* object);

// The partner's state while the lead's side keeps the ball.
uint16_t PairPartnerChoice(const TeamView& v);
// Both states while the lead does not hold the ball; step 2 alone when
// fromStep is 2.
TeamChoice PairTeamChoice(const TeamView& v, int fromStep = 1);
// The support's own choice when its ShootAway ends or in ReceivePass (there
// inReceive: ReceivePass again for a ball behind, FallBack for the partner
// after a goal of the own team).
TeamChoice PairSupportChoice(const TeamView& v, bool inReceive);

void PairLeadStep(BrainThink* think);
void PairLeadAfterStep(BrainThink* think);   // ReceivePass kept, the after-goal FallBack
void PairLeadRoleSwap(BrainThink* think);
void PairSupportStep(BrainThink* think);

#endif
