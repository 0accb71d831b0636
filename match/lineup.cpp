// The period's line-up: single game, network host and client.
#include "match/lineup.h"

#include <cstring>
#include <strings.h>

#include "brains/pair_opponents.h"
#include "brains/pair_teammate.h"
#include "brains/solo_opponent.h"
#include "brains/trio_opponents.h"
#include "brains/trio_teammate.h"
#include "engine/log.h"
#include "match/ball.h"
#include "match/game_camera.h"
#include "match/field.h"
#include "match/frame.h"
#include "match/game_edges.h"
#include "match/game_object.h"
#include "shell/game_messages.h"
#include "match/player_file.h"
#include "match/ship_state.h"
#include "match/skate.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"

// Taken from the place of the local player's slot by the single game, the host and the client
// alike.
uint16_t LocalPosition = 0;

namespace {

// Headings are degrees with 16 fraction bits.
const int32_t HEADING_HOME = 180 << 16;  // team 2 attacks +1950.0
const int32_t HEADING_AWAY = 0;
// Spacing between the id ranges of network players: an object with id 37 owned by player 2 becomes
// 2037.
const uint32_t OWNER_ID_STEP = 1000;

struct SlotPlace {
    int slot;
    LineUpPlace place;
};

// Slots 0 to 2 belong to team 2 and slots 3 to 5 to team 1. Smaller games drop the last slots of
// each team, so one a side uses 0 and 3, and two a side uses 0, 1, 3 and 4.
const SlotPlace ONE_A_SIDE[] = {
    {0, {2, 6, HEADING_HOME, 1}},
    {3, {1, 0, HEADING_AWAY, 2}},
};
const SlotPlace TWO_A_SIDE[] = {
    {0, {2, 7, HEADING_HOME, 3}},
    {1, {2, 8, HEADING_HOME, 4}},
    {3, {1, 1, HEADING_AWAY, 5}},
    {4, {1, 2, HEADING_AWAY, 6}},
};
const SlotPlace THREE_A_SIDE[] = {
    {0, {2, 6, HEADING_HOME, 1}}, {1, {2, 7, HEADING_HOME, 3}}, {2, {2, 8, HEADING_HOME, 4}},
    {3, {1, 0, HEADING_AWAY, 2}}, {4, {1, 1, HEADING_AWAY, 5}}, {5, {1, 2, HEADING_AWAY, 6}},
};

// The candidates of a game size in slot order (the local slot is looked
// for in this order).
const SlotPlace* Places(uint16_t playersPerTeam, int* count) {
    switch (playersPerTeam) {
    case 1:
        *count = 2;
        return ONE_A_SIDE;
    case 2:
        *count = 4;
        return TWO_A_SIDE;
    case 3:
        *count = 6;
        return THREE_A_SIDE;
    // An unknown size yields a count of 0, so the loops over the places never touch the null
    // pointer.
    default:
        *count = 0;
        return nullptr;
    }
}

// Must agree with the teams written in the place tables above.
uint16_t SlotTeam(int slot) { return slot < 3 ? 2 : 1; }

// The period being built: which slots have a skate, and what the builders
// need of each slot.
struct LineUp {
    // Borrowed from the caller. Null settings give size 0, and CreateLineUp then stops before a
    // builder reads this.
    GameSettings* settings;
    uint16_t size;
    // Set only once a skate exists. FindSlot and ComputerSlot skip taken slots, so what they
    // return changes as the line-up is built.
    bool taken[GAME_SLOTS];
    bool headingsTurned;  // a single 3-a-side game with the human in team 1
    // Lets AnnounceComputer get back from an object to its slot.
    GameObject* skates[GAME_SLOTS];
};

LineUpPlace PlaceOf(const LineUp& up, int slot) {
    // p stays all zero when the slot is not part of this game size.
    LineUpPlace p = {};
    LineUpPlaceOf(up.size, slot, &p);
    // Turned, team 1 gets the heading team 2 normally has and the other way round; the start
    // points are not changed.
    if (up.headingsTurned) p.heading = p.team == 1 ? HEADING_HOME : HEADING_AWAY;
    return p;
}

VECTOR StartOf(const LineUpPlace& p) {
    VECTOR v = {0, 0, 0};
    // Without a field, or with a start index beyond its points, the skate starts at the origin.
    if (CurrentField && p.start < FIELD_START_POINTS) v = CurrentField->startPoints[p.start];
    return v;
}

const char* PlayerFile(const LineUp& up, int slot) { return up.settings->playerFiles[slot]; }
const char* SkateFile(const LineUp& up, int slot) { return up.settings->skateFiles[slot]; }

bool SameFile(const char* a, const char* b) {
    // File names compare without regard to case and over at most GAME_NAME_BYTES characters; a
    // null name matches nothing.
    return a && b && strncasecmp(a, b, GAME_NAME_BYTES) == 0;
}

// The first candidate slot not yet taken whose player file is name; with
// takeLast, the last candidate when none matches (a single game's local
// player whose file is in no slot). -1 for none.
int FindSlot(const LineUp& up, const char* name, bool takeLast) {
    int count = 0;
    const SlotPlace* places = Places(up.size, &count);
    for (int i = 0; i < count; ++i) {
        const int slot = places[i].slot;
        if (!up.taken[slot] && SameFile(PlayerFile(up, slot), name)) return slot;
    }
    // The last candidate is slot 3, 4 or 5 for one, two or three a side, so a local player found
    // in no slot plays for team 1. This return does not look at taken, which is harmless in
    // SingleGame because no skate exists yet.
    if (takeLast && count > 0) return places[count - 1].slot;
    return -1;
}

// The slots of a team in the game, in slot order.
int TeamSlots(const LineUp& up, uint16_t team, int slots[3]) {
    int n = 0;
    const int first = team == 2 ? 0 : 3;
    // Two a side gives 0 and 1 for team 2, and 3 and 4 for team 1. The second bound keeps the
    // count within the three entries of slots.
    for (int s = first; s < first + up.size && s < first + 3; ++s) slots[n++] = s;
    return n;
}

// The n-th (from 0) computer slot of team not yet taken, or -1.
int ComputerSlot(const LineUp& up, uint16_t team, int nth, bool anyKind) {
    // With anyKind the slot's player kind is ignored, as the single game wants; the host passes
    // false and accepts only slots set to PLAYER_COMPUTER. The count runs over free slots: with 0
    // and 1 free, nth 1 is slot 1, but once slot 0 is taken, slot 1 becomes nth 0 and nth 1 gives
    // -1.
    int slots[3];
    const int n = TeamSlots(up, team, slots);
    for (int i = 0; i < n; ++i) {
        const int s = slots[i];
        if (up.taken[s]) continue;
        if (!anyKind && up.settings->playerKinds[s] != PLAYER_COMPUTER) continue;
        if (nth-- == 0) return s;
    }
    return -1;
}

int CountComputerSlots(const LineUp& up, uint16_t team) {
    // Asks for free computer slots 0, 1, 2 and so on until one is missing; a team has at most
    // three, so the loop ends.
    int n = 0;
    while (ComputerSlot(up, team, n, false) >= 0) ++n;
    return n;
}

// Returns false so that a builder can log its reason and give up in one statement.
bool Failed(const char* text) {
    LogMessage("%s", text);
    return false;
}

// Only logs a failure and passes the null on; the caller still has to test the result.
GameObject* Checked(GameObject* object, const char* what) {
    if (!object) LogMessage("Failed CreateObject %s\n", what);
    return object;
}

uint16_t TeamOf(const GameObject* skate) {
    const auto* state = skate ? static_cast<const ShipState*>(skate->state) : nullptr;
    // 0 matches neither team, so a skate without state compares as belonging to no side.
    return state ? state->team : 0;
}

// A skate of slot with the human handler (kind 1 local, 2 remote).
GameObject* MakeHuman(LineUp* up, int slot, uint16_t kind) {
    const LineUpPlace p = PlaceOf(*up, slot);
    // A local, so its address is good only until this function returns.
    VECTOR start = StartOf(p);
    GameObject* skate = Checked(CreateObjectArgs(HumanShipHandler, MakeHumanShipArgs(p.team, kind, &start, p.heading,
                                                                                    PlayerFile(*up, slot),
                                                                                    SkateFile(*up, slot))),
                                "ship");
    // A failed skate leaves its slot free.
    if (skate) {
        up->taken[slot] = true;
        up->skates[slot] = skate;
    }
    return skate;
}

// The builders' common tail: start, heading and files of the slot.
struct SlotArgs {
    VECTOR start;
    int32_t heading;
    // The two file names point into the game settings and are not copies, so the settings must
    // outlive these arguments.
    const char* playerFile;
    const char* skateFile;
    uint16_t team;
};

SlotArgs ArgsOf(const LineUp& up, int slot) {
    const LineUpPlace p = PlaceOf(up, slot);
    return {StartOf(p), p.heading, PlayerFile(up, slot), SkateFile(up, slot), p.team};
}

// Does the same bookkeeping as MakeHuman for a computer skate. The slot must be valid, because it
// indexes the arrays unchecked; callers that could get -1 from ComputerSlot test for it first.
GameObject* MakeComputer(LineUp* up, int slot, ObjectHandler handler, void* args) {
    GameObject* skate = Checked(CreateObjectArgs(handler, args), "ship");
    if (skate) {
        up->taken[slot] = true;
        up->skates[slot] = skate;
    }
    return skate;
}

// Network host: the object's id moves into its owner's range and the peers
// hear of it.
void Announce(const LineUp& up, int slot, GameObject* skate, uint16_t kind, uint32_t owner) {
    // Adds to the id in place, so it must run once per skate, after creation. The message then
    // carries the new id, which the peers need to name the same object.
    skate->id += OWNER_ID_STEP * owner;
    // The place is worked out again, and gives what the skate was built with because
    // headingsTurned does not change after the first skate is made.
    const LineUpPlace p = PlaceOf(up, slot);
    VECTOR start = StartOf(p);
    SendCreateShipMessage(skate->id, p.team, kind, &start, p.heading, PlayerFile(up, slot), SkateFile(up, slot));
}

// ---- the computer players, by game size

GameObject* Solo(LineUp* up, int slot) {
    // TheBall and LocalShip are read here, so both must exist before the opponent is made.
    SlotArgs a = ArgsOf(*up, slot);
    return MakeComputer(up, slot, SoloOpponentHandler,
                        MakeSoloOpponentArgs(a.team, TheBall, LocalShip, &a.start, a.heading, a.playerFile,
                                             a.skateFile));
}

// a1 and a2 are the opponents. They may be null when the enemies are not built yet;
// LinkPairTeammateOpponents supplies them later.
GameObject* PairTeammate(LineUp* up, int slot, GameObject* a1, GameObject* a2, GameObject* partner) {
    SlotArgs a = ArgsOf(*up, slot);
    return MakeComputer(up, slot, PairTeammateHandler,
                        MakePairTeammateArgs(a.team, a1, a2, partner, TheBall, &a.start, a.heading, a.playerFile,
                                             a.skateFile));
}

// Takes LocalShip and Teammate1 from the globals as the skates it plays against, so both must be
// in place before the first enemy is made.
GameObject* PairOpponent(LineUp* up, int slot, ObjectHandler handler, uint16_t role, GameObject* partner) {
    SlotArgs a = ArgsOf(*up, slot);
    return MakeComputer(up, slot, handler,
                        MakePairOpponentArgs(a.team, role, LocalShip, Teammate1, partner, TheBall, &a.start,
                                             a.heading, a.playerFile, a.skateFile));
}

// o1 to o3 are the opponents and p1 and p2 the partners. Those not yet built are passed as null
// and linked afterwards.
GameObject* TrioTeammate(LineUp* up, int slot, uint16_t role, GameObject* o1, GameObject* o2, GameObject* o3,
                         GameObject* p1, GameObject* p2) {
    SlotArgs a = ArgsOf(*up, slot);
    return MakeComputer(up, slot, TrioTeammateHandler,
                        MakeTrioTeammateArgs(a.team, role, o1, o2, o3, p1, p2, TheBall, &a.start, a.heading,
                                             a.playerFile, a.skateFile));
}

// The human side comes from LocalShip, Teammate1 and Teammate2, which is why the teammates are
// built before the enemies.
GameObject* TrioOpponent(LineUp* up, int slot, ObjectHandler handler, uint16_t role, GameObject* p1,
                         GameObject* p2) {
    SlotArgs a = ArgsOf(*up, slot);
    return MakeComputer(up, slot, handler,
                        MakeTrioOpponentArgs(a.team, role, LocalShip, Teammate1, Teammate2, p1, p2, TheBall,
                                             &a.start, a.heading, a.playerFile, a.skateFile));
}

// Slot of Teammate1 and Teammate2 in a 3-a-side single game, by the human's
// slot.
const int TRIO_TEAMMATE_SLOTS[GAME_SLOTS][2] = {{1, 2}, {0, 2}, {1, 0}, {4, 5}, {3, 5}, {4, 3}};

// Builds the computer skates around the finished local one. Skates that refer to each other cannot
// all exist at creation, so each gets those already made and the Link calls fill in the rest. On
// failure it just returns false; CreateLineUp clears up.
bool SingleGameBrains(LineUp* up, int localSlot) {
    const uint16_t team = SlotTeam(localSlot);
    const uint16_t enemy = OtherTeam(team);
    switch (up->size) {
    case 1:
        // A slot is certain to be found: only the local player's is taken, and that one is on the
        // other team.
        SoloOpponent = Solo(up, ComputerSlot(*up, enemy, 0, true));
        return SoloOpponent != nullptr;
    case 2: {
        Teammate1 = PairTeammate(up, ComputerSlot(*up, team, 0, true), nullptr, nullptr, LocalShip);
        if (!Teammate1) return false;
        // Both slots are looked up before either skate is made. After the first was made its slot
        // would be taken, and asking for number 1 would find nothing.
        const int first = ComputerSlot(*up, enemy, 0, true);
        const int second = ComputerSlot(*up, enemy, 1, true);
        Opponent1 = PairOpponent(up, first, PairLeadHandler, 1, nullptr);
        if (!Opponent1) return false;
        Opponent2 = PairOpponent(up, second, PairSupportHandler, 0, Opponent1);
        if (!Opponent2) return false;
        // The lead was made with no partner because the support did not exist yet; the support got
        // the lead at creation.
        LinkPairPartner(Opponent1, Opponent2);
        LinkPairTeammateOpponents(Teammate1, Opponent1, Opponent2);
        return true;
    }
    case 3: {
        // For a human in slot 2 the row is {1, 0}, so Teammate1 goes to slot 1 and Teammate2 to
        // slot 0.
        const int* mates = TRIO_TEAMMATE_SLOTS[localSlot];
        Teammate1 = TrioTeammate(up, mates[0], 0, nullptr, nullptr, nullptr, LocalShip, nullptr);
        if (!Teammate1) return false;
        Teammate2 = TrioTeammate(up, mates[1], 1, nullptr, nullptr, nullptr, LocalShip, Teammate1);
        if (!Teammate2) return false;
        // All three are looked up before the first enemy takes its slot, since the numbering
        // counts free slots only.
        const int e0 = ComputerSlot(*up, enemy, 0, true);
        const int e1 = ComputerSlot(*up, enemy, 1, true);
        const int e2 = ComputerSlot(*up, enemy, 2, true);
        Opponent1 = TrioOpponent(up, e0, TrioLeadHandler, 0, nullptr, nullptr);
        if (!Opponent1) return false;
        Opponent2 = TrioOpponent(up, e1, TrioSupportHandler, 1, Opponent1, nullptr);
        if (!Opponent2) return false;
        Opponent3 = TrioOpponent(up, e2, TrioSupportHandler, 2, Opponent1, Opponent2);
        if (!Opponent3) return false;
        // Only Teammate1 needs its partners linked; Teammate2 was given LocalShip and Teammate1
        // when it was made.
        LinkTrioTeammatePartners(Teammate1, LocalShip, Teammate2);
        LinkTrioTeammateOpponents(Teammate1, Opponent1, Opponent2, Opponent3);
        LinkTrioTeammateOpponents(Teammate2, Opponent1, Opponent2, Opponent3);
        // Opponent1 was made with no partners and Opponent2 with one. Opponent3 came last and got
        // both, so it needs no link.
        LinkTrioPartners(Opponent1, Opponent2, Opponent3);
        LinkTrioPartners(Opponent2, Opponent1, Opponent3);
        return true;
    }
    default:
        return false;
    }
}

// The order matters: the skates take the ball as an argument, the brains need LocalShip, and the
// camera needs both ball and skate.
bool SingleGame(LineUp* up) {
    TheBall = Checked(CreateObject(BallHandler), "ball");
    if (!TheBall) return false;
    const int localSlot = FindSlot(*up, LocalPlayerRecord.fileName, true);
    if (localSlot < 0) return false;
    // Must be set before the first skate is made, because PlaceOf reads it for every heading. A
    // human in slot 4 of a three-a-side game thus starts with 180 degrees and the enemy with 0.
    up->headingsTurned = up->size == 3 && SlotTeam(localSlot) == 1;
    LocalShip = MakeHuman(up, localSlot, SHIP_KIND_LOCAL_HUMAN);
    if (!LocalShip) return false;
    LocalPosition = PlaceOf(*up, localSlot).position;
    if (!SingleGameBrains(up, localSlot)) return false;
    GameCameraObject = Checked(CreateObjectArgs(CameraHandler, MakeCameraArgs(LocalShip, TheBall)), "camera");
    return GameCameraObject != nullptr;
}

// ---- network host

// A roster slot's skate: the human handler, announced with its owner.
GameObject* MakeRosterSkate(LineUp* up, const NetPlayer& player, bool local, const char* noMatch) {
    // There is no fallback slot here, unlike in the single game: a roster player whose file is in
    // no free slot ends the line-up.
    const int slot = FindSlot(*up, player.fileName, false);
    if (slot < 0) {
        Failed(noMatch);
        return nullptr;
    }
    const uint16_t kind = local ? SHIP_KIND_LOCAL_HUMAN : SHIP_KIND_REMOTE_HUMAN;
    GameObject* skate = MakeHuman(up, slot, kind);
    // Checked has already logged this failure, so no second line is written.
    if (!skate) return nullptr;
    if (!local) skate->remote = 1;
    // The id range is that of the player who controls the skate, not that of the host who created
    // it.
    Announce(*up, slot, skate, kind, local ? LocalPlayerNumber : player.playerNumber);
    if (local) LocalPosition = PlaceOf(*up, slot).position;
    return skate;
}

void AnnounceComputer(const LineUp& up, GameObject* skate) {
    for (int s = 0; s < GAME_SLOTS; ++s) {
        // Computer skates belong to the host, so their ids go into the host's own range.
        if (up.skates[s] == skate) Announce(up, s, skate, PLAYER_COMPUTER, LocalPlayerNumber);
    }
}

GameObject** FirstFree(GameObject** a, GameObject** b, GameObject** c) {
    // A null argument marks a place this game size does not have; a pointer to a null global marks
    // one still to fill.
    if (a && !*a) return a;
    if (b && !*b) return b;
    if (c && !*c) return c;
    return nullptr;
}

bool HostRemotes(LineUp* up) {
    const bool trio = up->size == 3;
    // LocalShip must already exist, since each remote skate is sorted by comparing its team with
    // the local one. Places fill in order, so Teammate2 is never set without Teammate1, nor
    // Opponent2 without Opponent1; the computer builders rely on that. It also requires these
    // globals to be null when the line-up starts.
    for (int r = 0; r < NET_PLAYER_SLOTS; ++r) {
        if (NetPlayers[r].kind != NET_SLOT_REMOTE) continue;
        GameObject* skate = MakeRosterSkate(up, NetPlayers[r], false, "No remote ship\n");
        if (!skate) return false;
        GameObject** place = TeamOf(skate) == TeamOf(LocalShip)
                                 ? FirstFree(&Teammate1, trio ? &Teammate2 : nullptr, nullptr)
                                 : FirstFree(&Opponent1, &Opponent2, trio ? &Opponent3 : nullptr);
        // Two a side has room for one remote teammate and two remote enemies; three a side has
        // room for two and three.
        if (!place) return Failed("Too many remote ships\n");
        *place = skate;
    }
    return true;
}

bool HostPairComputers(LineUp* up) {
    const uint16_t team = TeamOf(LocalShip);
    const uint16_t enemy = OtherTeam(team);
    // Remembers that Teammate1 is a computer built here without opponents. A remote human in that
    // place has no teammate brain to link.
    bool teammateMade = false;
    if (!Teammate1) {
        const int slot = ComputerSlot(*up, team, 0, false);
        if (slot < 0) return Failed("No Computer teammate\n");
        Teammate1 = PairTeammate(up, slot, nullptr, nullptr, LocalShip);
        if (!Teammate1) return false;
        AnnounceComputer(*up, Teammate1);
        teammateMade = true;
    }
    // No Opponent1 means there is no remote enemy at all, so both enemies are computers and use
    // the lead and support brains.
    if (!Opponent1) {
        // Counting first means a shortage is found before any enemy is created or announced.
        if (CountComputerSlots(*up, enemy) < 2) return Failed("Not Two enemies\n");
        const int first = ComputerSlot(*up, enemy, 0, false);
        const int second = ComputerSlot(*up, enemy, 1, false);
        Opponent1 = PairOpponent(up, first, PairLeadHandler, 1, nullptr);
        if (!Opponent1) return false;
        AnnounceComputer(*up, Opponent1);
        Opponent2 = PairOpponent(up, second, PairSupportHandler, 0, Opponent1);
        if (!Opponent2) return false;
        AnnounceComputer(*up, Opponent2);
        LinkPairPartner(Opponent1, Opponent2);
    } else if (!Opponent2) {
        // One remote enemy: its computer partner is a teammate brain of the
        // remote human, with the local team as its opponents.
        const int slot = ComputerSlot(*up, enemy, 0, false);
        if (slot < 0) return Failed("No enemy\n");
        // LocalShip, Teammate1 and Opponent1 all exist by now, so this brain gets everything at
        // creation and needs no link later.
        Opponent2 = PairTeammate(up, slot, LocalShip, Teammate1, Opponent1);
        if (!Opponent2) return false;
        AnnounceComputer(*up, Opponent2);
    }
    // Has to wait until both enemies exist, whichever branch made them.
    if (teammateMade) LinkPairTeammateOpponents(Teammate1, Opponent1, Opponent2);
    return true;
}

bool HostTrioComputers(LineUp* up) {
    const uint16_t team = TeamOf(LocalShip);
    const uint16_t enemy = OtherTeam(team);
    // These record which teammates were made here without opponents, for the links at the end.
    bool bothMade = false, secondMade = false;
    // Remote teammates fill Teammate1 first, so an empty Teammate1 means both places are for
    // computers.
    if (!Teammate1) {
        if (CountComputerSlots(*up, team) < 2) return Failed("No two teammates\n");
        const int s0 = ComputerSlot(*up, team, 0, false);
        const int s1 = ComputerSlot(*up, team, 1, false);
        Teammate1 = TrioTeammate(up, s0, 0, nullptr, nullptr, nullptr, LocalShip, nullptr);
        if (!Teammate1) return false;
        AnnounceComputer(*up, Teammate1);
        Teammate2 = TrioTeammate(up, s1, 1, nullptr, nullptr, nullptr, LocalShip, Teammate1);
        if (!Teammate2) return false;
        AnnounceComputer(*up, Teammate2);
        LinkTrioTeammatePartners(Teammate1, LocalShip, Teammate2);
        bothMade = true;
    } else if (!Teammate2) {
        // One remote teammate holds Teammate1, so a single computer fills the second place with
        // role 1.
        const int slot = ComputerSlot(*up, team, 0, false);
        if (slot < 0) return Failed("No teammate\n");
        Teammate2 = TrioTeammate(up, slot, 1, nullptr, nullptr, nullptr, LocalShip, Teammate1);
        if (!Teammate2) return false;
        AnnounceComputer(*up, Teammate2);
        secondMade = true;
    }
    // With no remote enemy, the three computers form a lead and two supports, as in the single
    // game, but each is announced as soon as it is made.
    if (!Opponent1) {
        if (CountComputerSlots(*up, enemy) < 3) return Failed("No three enemies\n");
        const int e0 = ComputerSlot(*up, enemy, 0, false);
        const int e1 = ComputerSlot(*up, enemy, 1, false);
        const int e2 = ComputerSlot(*up, enemy, 2, false);
        Opponent1 = TrioOpponent(up, e0, TrioLeadHandler, 0, nullptr, nullptr);
        if (!Opponent1) return false;
        AnnounceComputer(*up, Opponent1);
        Opponent2 = TrioOpponent(up, e1, TrioSupportHandler, 1, Opponent1, nullptr);
        if (!Opponent2) return false;
        AnnounceComputer(*up, Opponent2);
        Opponent3 = TrioOpponent(up, e2, TrioSupportHandler, 2, Opponent1, Opponent2);
        if (!Opponent3) return false;
        AnnounceComputer(*up, Opponent3);
        LinkTrioPartners(Opponent1, Opponent2, Opponent3);
        LinkTrioPartners(Opponent2, Opponent1, Opponent3);
    } else if (!Opponent2) {
        if (CountComputerSlots(*up, enemy) < 2) return Failed("No two enemies\n");
        const int e0 = ComputerSlot(*up, enemy, 0, false);
        const int e1 = ComputerSlot(*up, enemy, 1, false);
        // With a remote human as Opponent1, the computers beside him run teammate brains that see
        // the local team as their opponents. The second partner is null until Opponent3 exists.
        Opponent2 = TrioTeammate(up, e0, 0, LocalShip, Teammate1, Teammate2, Opponent1, nullptr);
        if (!Opponent2) return false;
        AnnounceComputer(*up, Opponent2);
        Opponent3 = TrioTeammate(up, e1, 1, LocalShip, Teammate1, Teammate2, Opponent1, Opponent2);
        if (!Opponent3) return false;
        AnnounceComputer(*up, Opponent3);
        // Opponent3 was created with both partners, so only Opponent2 is linked.
        LinkTrioTeammatePartners(Opponent2, Opponent1, Opponent3);
    } else if (!Opponent3) {
        const int slot = ComputerSlot(*up, enemy, 0, false);
        if (slot < 0) return Failed("No enemy\n");
        // Two remote enemies leave one computer, and since all five other skates exist, nothing is
        // left to link.
        Opponent3 = TrioTeammate(up, slot, 1, LocalShip, Teammate1, Teammate2, Opponent1, Opponent2);
        if (!Opponent3) return false;
        AnnounceComputer(*up, Opponent3);
    }
    // The enemies were made after the teammates, so only here can the computer teammates learn
    // their opponents. Remote human teammates are left out.
    if (bothMade) {
        LinkTrioTeammateOpponents(Teammate1, Opponent1, Opponent2, Opponent3);
        LinkTrioTeammateOpponents(Teammate2, Opponent1, Opponent2, Opponent3);
    } else if (secondMade) {
        LinkTrioTeammateOpponents(Teammate2, Opponent1, Opponent2, Opponent3);
    }
    return true;
}

bool NetworkHost(LineUp* up) {
    TheBall = Checked(CreateObject(BallHandler), "ball");
    if (!TheBall) return false;
    // The ball gets the host's id range before it is announced, so the peers receive the final id.
    TheBall->id += OWNER_ID_STEP * LocalPlayerNumber;
    SendCreateBallMessage(TheBall->id);
    const char* noLocal = up->size == 3 ? "No local ship\n" : "No Local ship\n";
    for (int r = 0; r < NET_PLAYER_SLOTS; ++r) {
        const NetPlayer& player = NetPlayers[r];
        if (player.kind == NET_SLOT_LOCAL) {
            LocalShip = MakeRosterSkate(up, player, true, noLocal);
            if (!LocalShip) return false;
        } else if (player.kind == NET_SLOT_REMOTE && up->size == 1) {
            GameObject* skate = MakeRosterSkate(up, player, false, "No Remote ship\n");
            if (!skate) return false;
            SoloOpponent = skate;
        }
    }
    // A 1-a-side game without both humans fails without a line of its own.
    if (up->size == 1) return LocalShip && SoloOpponent;
    if (!LocalShip) return Failed(noLocal);
    if (!HostRemotes(up)) return false;
    // Sizes other than 1 to 3 were refused by CreateLineUp, so this is two or three a side.
    return up->size == 2 ? HostPairComputers(up) : HostTrioComputers(up);
}

// Creates no objects here; the host announces the ball and the skates in create messages. The
// client only checks that the local player has a slot and takes its position.
bool NetworkClient(LineUp* up) {
    const int slot = FindSlot(*up, LocalPlayerRecord.fileName, false);
    if (slot < 0) return Failed("No local ship\n");
    LocalPosition = PlaceOf(*up, slot).position;
    return true;
}

}  // namespace

// Leaves place untouched when the slot is not in this game size, so a caller that ignores the
// result should clear it first, as PlaceOf does.
bool LineUpPlaceOf(uint16_t playersPerTeam, int slot, LineUpPlace* place) {
    int count = 0;
    const SlotPlace* places = Places(playersPerTeam, &count);
    for (int i = 0; i < count; ++i) {
        if (places[i].slot == slot) {
            *place = places[i].place;
            return true;
        }
    }
    return false;
}

// Returns 1 when the line-up stands, else 0. The builders leave partly built work behind when they
// fail, so all clearing up happens here.
int CreateLineUp(GameSettings* settings) {
    LineUp up;
    // The taken flags, skate pointers and headingsTurned must start out clear.
    memset(&up, 0, sizeof up);
    up.settings = settings;
    // Null settings become size 0 and end in the bad-size branch.
    up.size = settings ? settings->playersPerTeam : 0;
    bool ok = false;
    if (up.size >= 1 && up.size <= 3) {
        if (!NetworkGame) {
            ok = SingleGame(&up);
        } else if (IsHost) {
            ok = NetworkHost(&up);
        } else {
            ok = NetworkClient(&up);
        }
    } else {
        LogMessage("Bad players per team %d\n", settings ? settings->playersPerTeam : 0);
    }
    if (ok) return 1;
    // Removes whatever was created before the failure, which may be anything from nothing to a
    // nearly full line-up. In a network game, host and client both send the end message.
    DestroyGameObjects();
    if (NetworkGame) SendNetworkEndMessage();
    CloseStatusWindow();
    return 0;
}
