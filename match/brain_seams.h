// What the period's line-up calls of the pair and trio computer players:
// their create-argument builders, handlers and links (the solo opponent and
// the chatter are the brains' own, brains/). Stand-ins until those brains
// exist: every handler here makes a computer skate (kind 3) through the
// human skate handler, which no input drives, so it stands where it starts;
// the builders and links record what they were given, so that the line-up's
// tests can check every brain, role and link.
#ifndef MATCH_BRAIN_SEAMS_H
#define MATCH_BRAIN_SEAMS_H

#include <cstdint>

#include "engine/fixed.h"

struct GameObject;
struct ObjectMessage;

enum BrainSeamKind : uint16_t {
    BRAIN_NONE = 0,
    BRAIN_PAIR_TEAMMATE = 2,
    BRAIN_PAIR_LEAD = 3,
    BRAIN_PAIR_SUPPORT = 4,
    BRAIN_TRIO_TEAMMATE = 5,
    BRAIN_TRIO_LEAD = 6,
    BRAIN_TRIO_SUPPORT = 7,
};

// Which builder made an arguments record.
enum BrainSeamBuilder : uint16_t {
    BUILD_PAIR_TEAMMATE = 2,
    BUILD_PAIR_OPPONENT = 3,
    BUILD_TRIO_TEAMMATE = 4,
    BUILD_TRIO_OPPONENT = 5,
};

enum { BRAIN_FILE_BYTES = 64 };

// One record for all the builders' arguments (stand-in for the brains' own
// records). A builder fills what its brain takes; the rest stays null.
struct BrainSeamArgs {
    uint16_t builder;            // BrainSeamBuilder
    uint16_t team;
    uint16_t role;
    GameObject* opponents[3];
    GameObject* partners[2];
    GameObject* ball;
    VECTOR start;
    int32_t heading;
    char playerFile[BRAIN_FILE_BYTES];
    char skateFile[BRAIN_FILE_BYTES];
};
BrainSeamArgs* MakePairTeammateArgs(uint16_t team, GameObject* opponentA, GameObject* opponentB,
                                    GameObject* partner, GameObject* ball, const VECTOR* start, int32_t heading,
                                    const char* playerFile, const char* skateFile);
BrainSeamArgs* MakePairOpponentArgs(uint16_t team, uint16_t role, GameObject* opponentA, GameObject* opponentB,
                                    GameObject* partner, GameObject* ball, const VECTOR* start, int32_t heading,
                                    const char* playerFile, const char* skateFile);
BrainSeamArgs* MakeTrioTeammateArgs(uint16_t team, uint16_t role, GameObject* opponentA, GameObject* opponentB,
                                    GameObject* opponentC, GameObject* partner1, GameObject* partner2,
                                    GameObject* ball, const VECTOR* start, int32_t heading, const char* playerFile,
                                    const char* skateFile);
BrainSeamArgs* MakeTrioOpponentArgs(uint16_t team, uint16_t role, GameObject* opponentA, GameObject* opponentB,
                                    GameObject* opponentC, GameObject* partner1, GameObject* partner2,
                                    GameObject* ball, const VECTOR* start, int32_t heading, const char* playerFile,
                                    const char* skateFile);

int PairTeammateHandler(GameObject* object, ObjectMessage* message);
int PairLeadHandler(GameObject* object, ObjectMessage* message);
int PairSupportHandler(GameObject* object, ObjectMessage* message);
int TrioTeammateHandler(GameObject* object, ObjectMessage* message);
int TrioLeadHandler(GameObject* object, ObjectMessage* message);
int TrioSupportHandler(GameObject* object, ObjectMessage* message);

void LinkPairPartner(GameObject* brain, GameObject* partner);
void LinkPairTeammateOpponents(GameObject* teammate, GameObject* opponentA, GameObject* opponentB);
void LinkTrioTeammatePartners(GameObject* teammate, GameObject* partner1, GameObject* partner2);
void LinkTrioTeammateOpponents(GameObject* teammate, GameObject* opponentA, GameObject* opponentB,
                               GameObject* opponentC);
void LinkTrioPartners(GameObject* brain, GameObject* partner1, GameObject* partner2);

// What the stand-ins recorded of a computer skate: the handler it was made
// with, the builder's arguments, and the links made to it.
struct BrainSeamRecord {
    GameObject* skate;
    uint16_t brain;              // the handler's BrainSeamKind
    BrainSeamArgs args;          // as the builder filled them
    GameObject* linkedPartners[2];
    GameObject* linkedOpponents[3];
    uint16_t partnerLinks;       // link calls that set partners
    uint16_t opponentLinks;      // link calls that set opponents
};
// Null for an object no brain stand-in made (or one destroyed since).
const BrainSeamRecord* BrainSeamRecordOf(const GameObject* skate);

#endif
