// The pair teammate: the computer member of a 2-a-side team whose other
// member is a human. It plays the ball as the other brains do, passes to the
// human when the human is ahead or an opponent presses, falls back, screens
// an opponent or gets open, and carries out orders placed in its state word
// and OrderFlags.
#ifndef BRAINS_PAIR_TEAMMATE_H
#define BRAINS_PAIR_TEAMMATE_H

#include <cstdint>

#include "brains/team_play.h"

// A new args record; the role is left 0 (nothing reads it).
PairBrainArgs* MakePairTeammateArgs(uint16_t team, GameObject* opponentA, GameObject* opponentB,
                                    GameObject* partner, GameObject* ball, VECTOR* start, int32_t heading,
                                    const char* playerFile, const char* skateFile);
// Both opponents into the tail and all 100 ring records.
void LinkPairTeammateOpponents(GameObject* teammate, GameObject* opponentA, GameObject* opponentB);
int PairTeammateHandler(GameObject* object, ObjectMessage* message);

extern const BrainKind PairTeammateKind;
PairTeammateTail* PairTeammateTailOf(GameObject* object);

// The off-ball choice (TC) for a brain without the ball; sets 0x2 where it
// chooses Defend on the ball.
uint16_t PairTeammateChoice(const TeamView& v, uint32_t* flags);
// The ordered exit (OE): ChaseBall (the order dropped) once the ball is
// within LeaveStateDistance and the own team has not just scored; else the
// ordered state is kept.
uint16_t PairTeammateOrderedExit(const TeamView& v, uint32_t* flags, uint16_t state);
void PairTeammatePreSwitch(BrainThink* think);
void PairTeammateStep(BrainThink* think);

#endif
