// The solo opponent: the computer skate of a 1-a-side single game. It chases
// the ball, carries it to the attacked goal and shoots, dribbles round an
// opponent standing in the line of the shot with reverse and side-step
// manoeuvres, knocks the ball off the opponent when near, and falls back to
// defend and guard its own goal when the opponent is nearer the ball.
#ifndef BRAINS_SOLO_OPPONENT_H
#define BRAINS_SOLO_OPPONENT_H

#include <cstdint>

#include "brains/brain_frame.h"

struct GameObject;
struct ObjectMessage;

// A new args record (malloc, with copies of the names); null when memory
// runs out. The role is not written.
SoloBrainArgs* MakeSoloOpponentArgs(uint16_t team, GameObject* ball, GameObject* opponent, VECTOR* start,
                                    int32_t heading, const char* playerFile, const char* skateFile);
void FreeSoloBrainArgs(SoloBrainArgs* args);

int SoloOpponentHandler(GameObject* object, ObjectMessage* message);

// The solo brain's kind, its tail, and the pieces of its frame a test
// reaches alone: the state step and the after-goal override on a think.
extern const BrainKind SoloBrainKind;
SoloTail* SoloTailOf(GameObject* object);
void SoloStateStep(BrainThink* think);
void SoloAfterGoal(BrainThink* think);
void SoloChatter(GameObject* object, uint32_t event);

#endif
