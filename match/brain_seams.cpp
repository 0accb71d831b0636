// Stand-ins for the pair and trio computer players until they exist:
// standing computer skates that remember their brain, role and links.
#include "match/brain_seams.h"

#include <cstdlib>
#include <cstring>

#include "match/game_object.h"
#include "match/player_file.h"
#include "match/skate.h"

namespace {

enum { RECORDS = 8 };  // five computer skates at most, with room to spare
// A slot is free while its skate is null, as the whole table is at start-up. A successful create
// claims one, the link calls find it by the skate's address and add to it, and destroy zeroes it
// for reuse.
BrainSeamRecord gRecords[RECORDS];

// Picks the first empty slot but does not claim it; the caller does so by setting skate. With all
// eight taken it gives null: the skate is still created, but has no record, and links made to it
// change nothing.
BrainSeamRecord* FreeRecord() {
    for (BrainSeamRecord& r : gRecords) {
        if (!r.skate) return &r;
    }
    return nullptr;
}

BrainSeamRecord* Find(const GameObject* skate) {
    // Empty slots hold a null skate, so without this test a null argument would match the first of
    // them and a link would be written into an unclaimed record.
    if (!skate) return nullptr;
    for (BrainSeamRecord& r : gRecords) {
        if (r.skate == skate) return &r;
    }
    return nullptr;
}

void CopyName(char* to, const char* from) {
    // strncat appends, so the target must begin as an empty string. At most 63 characters are
    // copied and the terminator takes the 64th byte; a longer name is cut and a null one stays
    // empty.
    to[0] = 0;
    if (from) strncat(to, from, BRAIN_FILE_BYTES - 1);
}

// The record belongs to the caller until it is sent with a create message; BrainStandIn then frees
// it. Null when memory runs out, which each builder passes on.
BrainSeamArgs* NewArgs(uint16_t builder, uint16_t team, uint16_t role, const VECTOR* start, int32_t heading,
                       const char* playerFile, const char* skateFile) {
    // Zeroed, so the links a builder does not set stay null and a null start leaves the position
    // at 0, 0, 0.
    auto* args = static_cast<BrainSeamArgs*>(calloc(1, sizeof(BrainSeamArgs)));
    if (!args) return nullptr;
    args->builder = builder;
    args->team = team;
    args->role = role;
    if (start) args->start = *start;
    args->heading = heading;
    CopyName(args->playerFile, playerFile);
    CopyName(args->skateFile, skateFile);
    return args;
}

// Create: a computer skate on the builder's slot; every other message goes
// to the human skate handler as it stands.
int BrainStandIn(uint16_t brain, GameObject* object, ObjectMessage* message) {
    if (message->type == MSG_DESTROY) {
        // Zeroing the record frees its slot and keeps a later object at the same address from
        // being taken for this skate.
        if (BrainSeamRecord* r = Find(object)) memset(r, 0, sizeof *r);
        return HumanShipHandler(object, message);
    }
    if (message->type != MSG_CREATE) return HumanShipHandler(object, message);
    // From here the arguments are this function's to free, whether or not the skate gets made, so
    // the sender must not use them after the message.
    auto* args = static_cast<BrainSeamArgs*>(MessagePointer(message));
    if (!args) return 1;
    HumanShipArgs* ship = MakeHumanShipArgs(args->team, PLAYER_COMPUTER, &args->start, args->heading,
                                            args->playerFile, args->skateFile);
    int result = 1;
    if (ship) {
        // The skate handler reads its own kind of argument record, so it gets a new create
        // message; the one that arrived points to the BrainSeamArgs.
        ObjectMessage create = {MSG_CREATE, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ship)), 0};
        result = HumanShipHandler(object, &create);
    }
    // Zero means the skate was made. A failed create claims no slot.
    if (result == 0) {
        if (BrainSeamRecord* r = FreeRecord()) {
            r->skate = object;
            r->brain = brain;
            // Copied whole, since args is freed below while the record lasts until the skate is
            // destroyed.
            r->args = *args;
        }
    }
    free(args);
    return result;
}

}  // namespace

// Takes no role and records 0. The third opponent and second partner stay null, as in every pair
// record.
BrainSeamArgs* MakePairTeammateArgs(uint16_t team, GameObject* opponentA, GameObject* opponentB,
                                    GameObject* partner, GameObject* ball, const VECTOR* start, int32_t heading,
                                    const char* playerFile, const char* skateFile) {
    BrainSeamArgs* a = NewArgs(BUILD_PAIR_TEAMMATE, team, 0, start, heading, playerFile, skateFile);
    if (a) {
        a->opponents[0] = opponentA;
        a->opponents[1] = opponentB;
        a->partners[0] = partner;
        a->ball = ball;
    }
    return a;
}

BrainSeamArgs* MakePairOpponentArgs(uint16_t team, uint16_t role, GameObject* opponentA, GameObject* opponentB,
                                    GameObject* partner, GameObject* ball, const VECTOR* start, int32_t heading,
                                    const char* playerFile, const char* skateFile) {
    BrainSeamArgs* a = NewArgs(BUILD_PAIR_OPPONENT, team, role, start, heading, playerFile, skateFile);
    if (a) {
        a->opponents[0] = opponentA;
        a->opponents[1] = opponentB;
        a->partners[0] = partner;
        a->ball = ball;
    }
    return a;
}

// Both trio builders fill the same fields, so only the builder number tells their records apart.
static BrainSeamArgs* TrioArgs(uint16_t builder, uint16_t team, uint16_t role, GameObject* opponentA,
                               GameObject* opponentB, GameObject* opponentC, GameObject* partner1,
                               GameObject* partner2, GameObject* ball, const VECTOR* start, int32_t heading,
                               const char* playerFile, const char* skateFile) {
    BrainSeamArgs* a = NewArgs(builder, team, role, start, heading, playerFile, skateFile);
    if (a) {
        a->opponents[0] = opponentA;
        a->opponents[1] = opponentB;
        a->opponents[2] = opponentC;
        a->partners[0] = partner1;
        a->partners[1] = partner2;
        a->ball = ball;
    }
    return a;
}

BrainSeamArgs* MakeTrioTeammateArgs(uint16_t team, uint16_t role, GameObject* opponentA, GameObject* opponentB,
                                    GameObject* opponentC, GameObject* partner1, GameObject* partner2,
                                    GameObject* ball, const VECTOR* start, int32_t heading, const char* playerFile,
                                    const char* skateFile) {
    return TrioArgs(BUILD_TRIO_TEAMMATE, team, role, opponentA, opponentB, opponentC, partner1, partner2, ball, start,
                    heading, playerFile, skateFile);
}

BrainSeamArgs* MakeTrioOpponentArgs(uint16_t team, uint16_t role, GameObject* opponentA, GameObject* opponentB,
                                    GameObject* opponentC, GameObject* partner1, GameObject* partner2,
                                    GameObject* ball, const VECTOR* start, int32_t heading, const char* playerFile,
                                    const char* skateFile) {
    return TrioArgs(BUILD_TRIO_OPPONENT, team, role, opponentA, opponentB, opponentC, partner1, partner2, ball, start,
                    heading, playerFile, skateFile);
}

// The handlers differ only in the brain number, which is used at create alone. It is a separate
// numbering from the builder's: a trio teammate has brain 5 but builder 4.
int PairTeammateHandler(GameObject* o, ObjectMessage* m) { return BrainStandIn(BRAIN_PAIR_TEAMMATE, o, m); }
int PairLeadHandler(GameObject* o, ObjectMessage* m) { return BrainStandIn(BRAIN_PAIR_LEAD, o, m); }
int PairSupportHandler(GameObject* o, ObjectMessage* m) { return BrainStandIn(BRAIN_PAIR_SUPPORT, o, m); }
int TrioTeammateHandler(GameObject* o, ObjectMessage* m) { return BrainStandIn(BRAIN_TRIO_TEAMMATE, o, m); }
int TrioLeadHandler(GameObject* o, ObjectMessage* m) { return BrainStandIn(BRAIN_TRIO_LEAD, o, m); }
int TrioSupportHandler(GameObject* o, ObjectMessage* m) { return BrainStandIn(BRAIN_TRIO_SUPPORT, o, m); }

// The links go beside the builder's arguments, not over them, so both can be compared. A repeated
// call replaces the partners and raises the count. The skate must have been created first, or
// nothing is recorded.
static void LinkPartners(GameObject* brain, GameObject* partner1, GameObject* partner2) {
    if (BrainSeamRecord* r = Find(brain)) {
        r->linkedPartners[0] = partner1;
        r->linkedPartners[1] = partner2;
        r->partnerLinks += 1;
    }
}

static void LinkOpponents(GameObject* brain, GameObject* a, GameObject* b, GameObject* c) {
    if (BrainSeamRecord* r = Find(brain)) {
        r->linkedOpponents[0] = a;
        r->linkedOpponents[1] = b;
        r->linkedOpponents[2] = c;
        r->opponentLinks += 1;
    }
}

// The pair links pass null for the place only a trio fills, which also clears whatever an earlier
// call left there.
void LinkPairPartner(GameObject* brain, GameObject* partner) { LinkPartners(brain, partner, nullptr); }
void LinkPairTeammateOpponents(GameObject* t, GameObject* a, GameObject* b) { LinkOpponents(t, a, b, nullptr); }
void LinkTrioTeammatePartners(GameObject* t, GameObject* p1, GameObject* p2) { LinkPartners(t, p1, p2); }
void LinkTrioTeammateOpponents(GameObject* t, GameObject* a, GameObject* b, GameObject* c) {
    LinkOpponents(t, a, b, c);
}
void LinkTrioPartners(GameObject* brain, GameObject* p1, GameObject* p2) { LinkPartners(brain, p1, p2); }

// Points into the table itself: once the skate is destroyed the record reads as zeros, and another
// skate may then take it over.
const BrainSeamRecord* BrainSeamRecordOf(const GameObject* skate) { return Find(skate); }
