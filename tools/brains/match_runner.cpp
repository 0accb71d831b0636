/*
 * Plays one match without a display and turns it into figures, a verdict and printable text. A
 * match is opened by loading the world, resetting the game's clocks and rules, and making the ball
 * and then the skates, which need the ball. The loop then repeats one order per tick: autopilot
 * keys, clock, game tick, cleanup, measuring. The score and player counts are read before closing,
 * which deletes the objects that hold them. The match lives in the game's globals, such as the
 * ball, the local ship and the clocks, so one match can be open at a time.
 */
#include "tools/brains/match_runner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "brains/brain_frame.h"
#include "brains/brain_kinds.h"
#include "brains/chatter.h"
#include "brains/pair_opponents.h"
#include "brains/pair_teammate.h"
#include "brains/solo_opponent.h"
#include "brains/trio_opponents.h"
#include "brains/trio_teammate.h"
#include "engine/list.h"
#include "match/collide.h"
#include "match/field.h"
#include "match/frame.h"
#include "match/game_object.h"
#include "match/hud.h"
#include "match/keyboard.h"
#include "match/player_file.h"
#include "match/rules.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/skate.h"
#include "match/skate_links.h"
#include "match/world.h"
#include "tools/brains/track_map.h"
#include "tools/matchbox/autopilot.h"
#include "tools/sandbox/sandbox_world.h"

namespace {

// The tournament rules, as the sandbox plays them.
const RulesRecord RUNNER_RULES = {1, 1, 1, 1, 0, 0, 1, 3, 5, 5, 15};
// Positions and thrusts are 16.16 fixed point: 100 << 16 stands for 100.0, and the 3277 below is
// 3277 / 65536, about 0.05.
const int32_t SHOOT_FROM_Y = 100 << 16;
const uint32_t CHARGE_TICKS = 30;
const uint32_t STUCK_WINDOW = 300;          // five seconds
const int32_t STUCK_DISTANCE = 50 << 16;
const int32_t THRUSTING = 3277;             // 0.05 per tick: more than drifting onto a spot
const uint32_t MAP_SAMPLE = 10;             // ticks between track points

// Start points of the field by game size, as the period's line-up takes
// them: team 1 facing 0, team 2 facing 180.
const int STARTS[3][2][3] = {{{0}, {6}}, {{1, 2}, {7, 8}}, {{0, 1, 2}, {6, 7, 8}}};

// One skate under measurement. The counts hold, stuck and upside are the current streaks, whose
// longest values go into the figures. The three rings share one slot per tick, and thrustCount and
// push are running sums over them, so a ring entry and its sum must change together. The object
// belongs to the world and is not freed from here.
struct Skate {
    GameObject* object = nullptr;
    bool brain = false;
    SkateFigures figures;
    uint32_t hold = 0, stuck = 0, upside = 0;
    std::vector<VECTOR> positions;  // the last STUCK_WINDOW ticks, a ring
    std::vector<uint8_t> thrusting;
    uint32_t thrustCount = 0;
    std::vector<VECTOR> thrusts;  // x and y of the thrust, the same ring
    VECTOR push = {0, 0, 0};      // their sum
    std::vector<VECTOR> track;
};

// Valid only for an object whose state is a ShipState or begins with one, which here means the
// skates and never the ball.
ShipState* Ship(GameObject* o) { return static_cast<ShipState*>(o->state); }

// The skate file a player file names; empty when it cannot be read.
std::string SkateOf(const std::string& player, uint16_t kind) {
    PlayerRecord* record = LoadPlayerFile(player.c_str(), kind, nullptr);
    if (!record) return "";
    // The length is bounded because a name that fills its field has no terminator. The text is
    // copied before the record is freed.
    std::string skate(record->skateFile, strnlen(record->skateFile, PLAYER_NAME_BYTES));
    FreePlayerRecord(record);
    return skate;
}

int32_t HeadingOf(uint16_t team) { return team == 2 ? ANGLE_180 : 0; }

// One skate of the line-up: its player and skate files, start point and team.
struct Seat {
    // The Make functions pass the start point by address and both names as pointers, so a seat has
    // to stay in place while its skate is being made.
    std::string player;
    std::string skate;
    VECTOR start;
    uint16_t team;
};

// The seat's team is not read: this is called for the first seat of team 1 alone.
GameObject* MakeHuman(Seat* s) {
    return CreateObjectArgs(HumanShipHandler, MakeHumanShipArgs(1, SHIP_KIND_LOCAL_HUMAN, &s->start, 0,
                                                                s->player.c_str(), s->skate.c_str()));
}

// The opponent may be null for the first brain of a match; the caller then links it once the other
// exists.
GameObject* MakeSolo(Seat* s, GameObject* opponent) {
    return CreateObjectArgs(SoloOpponentHandler, MakeSoloOpponentArgs(s->team, TheBall, opponent, &s->start,
                                                                      HeadingOf(s->team), s->player.c_str(),
                                                                      s->skate.c_str()));
}

GameObject* MakePairOpponent(Seat* s, ObjectHandler handler, uint16_t role, GameObject* a, GameObject* b,
                             GameObject* partner) {
    return CreateObjectArgs(handler, MakePairOpponentArgs(s->team, role, a, b, partner, TheBall, &s->start,
                                                          HeadingOf(s->team), s->player.c_str(), s->skate.c_str()));
}

GameObject* MakeTrioOpponent(Seat* s, ObjectHandler handler, uint16_t role, GameObject* const o[3], GameObject* p1,
                             GameObject* p2) {
    return CreateObjectArgs(handler, MakeTrioOpponentArgs(s->team, role, o[0], o[1], o[2], p1, p2, TheBall,
                                                          &s->start, HeadingOf(s->team), s->player.c_str(),
                                                          s->skate.c_str()));
}

// A computer side of the line-up against opponents o (null while not made):
// the pair lead and support, or the trio captain and supports, made and
// linked in the line-up's order. False when a skate cannot be made.
bool MakeComputerSide(Seat* seats, int size, GameObject* const o[3], GameObject** made) {
    // The role numbers differ by line-up: in a pair the lead is 1 and the support 0, in a trio the
    // captain is 0 and the supports are 1 and 2.
    if (size == 2) {
        made[0] = MakePairOpponent(&seats[0], PairLeadHandler, 1, o[0], o[1], nullptr);
        // A failure leaves null here and skips the creations after it, so testing the last entry
        // covers them all. What was already made stays in the array for CloseMatch to remove.
        made[1] = made[0] ? MakePairOpponent(&seats[1], PairSupportHandler, 0, o[0], o[1], made[0]) : nullptr;
        if (!made[1]) return false;
        // The support was given its lead when it was made. The lead came first and learns of its
        // partner here.
        LinkPairPartner(made[0], made[1]);
        return true;
    }
    made[0] = MakeTrioOpponent(&seats[0], TrioLeadHandler, 0, o, nullptr, nullptr);
    made[1] = made[0] ? MakeTrioOpponent(&seats[1], TrioSupportHandler, 1, o, made[0], nullptr) : nullptr;
    made[2] = made[1] ? MakeTrioOpponent(&seats[2], TrioSupportHandler, 2, o, made[0], made[1]) : nullptr;
    if (!made[2]) return false;
    // These links fill the partners that did not exist at creation. The captain gets both
    // supports, and the first support gets the captain again with the second support. The second
    // support was made last with both partners known and needs nothing.
    LinkTrioPartners(made[0], made[1], made[2]);
    LinkTrioPartners(made[1], made[0], made[2]);
    return true;
}

// The other side's skates into a side made before them (tail slots after the
// partners), as the link operation every link function is made of.
void LinkOpponents(GameObject** side, int size, GameObject* const o[3]) {
    // The partners take the first size - 1 slots, so a pair has its partner in slot 0 and its
    // opponents in 1 and 2, and a trio has partners in 0 and 1 and opponents in 2 to 4.
    for (int i = 0; i < size; ++i) {
        const BrainKind* kind = BrainKindOf(side[i]);
        for (int k = 0; k < size; ++k) LinkBrainSkate(kind, side[i], size - 1 + k, o[k]);
    }
}

// Makes the line-up's skates in the order the period's line-up makes them;
// team 1's first into skates[0]. False when one cannot be made.
bool MakeLineup(Lineup lineup, std::vector<Seat>& seats, std::vector<GameObject*>& skates) {
    // Both sides are written straight into the caller's vector, which must already hold twice the
    // side's size in nulls. After a failure it thus lists exactly the skates that need removing.
    const int size = LineupSize(lineup);
    GameObject** t1 = &skates[0];
    GameObject** t2 = &skates[size];
    GameObject* none[3] = {nullptr, nullptr, nullptr};
    switch (lineup) {
    case LINEUP_SOLO:
        // The first brain is made before its opponent exists and linked to it after.
        t1[0] = MakeSolo(&seats[0], nullptr);
        t2[0] = t1[0] ? MakeSolo(&seats[1], t1[0]) : nullptr;
        if (!t2[0]) return false;
        LinkBrainSkate(&SoloBrainKind, t1[0], 0, t2[0]);
        return true;
    case LINEUP_HUMAN_SOLO:
        t1[0] = MakeHuman(&seats[0]);
        t2[0] = t1[0] ? MakeSolo(&seats[1], t1[0]) : nullptr;
        return t2[0] != nullptr;
    case LINEUP_PAIR:
    case LINEUP_TRIO:
        // Team 1 is made with no opponents, then team 2 with team 1 as its opponents; the link
        // below completes team 1. If the first side fails, the second is not tried.
        if (!MakeComputerSide(&seats[0], size, none, t1) || !MakeComputerSide(&seats[size], size, t1, t2)) {
            return false;
        }
        LinkOpponents(t1, size, t2);
        return true;
    case LINEUP_HUMAN_PAIR:
        t1[0] = MakeHuman(&seats[0]);
        if (!t1[0]) return false;
        // The teammate knows the human from the start, but its opponents do not exist yet and are
        // linked after they are made. The seats run on through both teams, so team 2 begins at
        // index 2.
        t1[1] = CreateObjectArgs(PairTeammateHandler,
                                 MakePairTeammateArgs(1, nullptr, nullptr, t1[0], TheBall, &seats[1].start, 0,
                                                      seats[1].player.c_str(), seats[1].skate.c_str()));
        if (!t1[1] || !MakeComputerSide(&seats[2], 2, t1, t2)) return false;
        LinkPairTeammateOpponents(t1[1], t2[0], t2[1]);
        return true;
    case LINEUP_HUMAN_TRIO:
        t1[0] = MakeHuman(&seats[0]);
        if (!t1[0]) return false;
        // The first teammate is made without a second partner, and the second is given the first.
        for (int r = 0; r < 2; ++r) {
            t1[1 + r] = CreateObjectArgs(TrioTeammateHandler,
                                         MakeTrioTeammateArgs(1, uint16_t(r), nullptr, nullptr, nullptr, t1[0],
                                                              r ? t1[1] : nullptr, TheBall, &seats[1 + r].start, 0,
                                                              seats[1 + r].player.c_str(),
                                                              seats[1 + r].skate.c_str()));
            if (!t1[1 + r]) return false;
        }
        if (!MakeComputerSide(&seats[3], 3, t1, t2)) return false;
        // Only the first teammate has a partner missing, the second teammate, who was made after
        // it. Both still lack their opponents, which the loop below adds.
        LinkTrioTeammatePartners(t1[1], t1[0], t1[2]);
        for (int r = 1; r <= 2; ++r) LinkTrioTeammateOpponents(t1[r], t2[0], t2[1], t2[2]);
        return true;
    }
    return false;
}

const char* ActionWord(int16_t field) { return field < 0 ? "grab" : field > 0 ? "shot" : "off"; }

// Adds one tick of one skate to its figures. It has to run for every tick in order, because the
// rings and their sums count on no tick being left out.
void Measure(Skate* s, uint32_t tick, bool trace) {
    const ShipState* ship = Ship(s->object);
    const uint16_t state = BrainStateOf(s->object);
    // A state beyond the last known one is counted as state 0, which keeps the index inside the
    // array and the total equal to the ticks played.
    if (s->brain) s->figures.stateTicks[state <= BRAIN_STATE_LAST ? state : 0]++;
    const MATRIX& t = s->object->transform;
    // The position is the fourth column of the matrix, whose rows are four values long.
    const VECTOR at = {t.w[3], t.w[7], t.w[11]};
    if (ship->hasBallCount) {
        s->figures.heldTicks++;
        if (++s->hold > s->figures.longestHold) s->figures.longestHold = s->hold;
    } else {
        s->hold = 0;
    }
    // The up axis (second column) pointing below the horizontal: z grows down.
    if (t.w[9] > 0) {
        if (++s->upside > s->figures.longestUpsideDown) s->figures.longestUpsideDown = s->upside;
    } else {
        s->upside = 0;
    }
    // The slot still holds the tick from exactly 300 ticks ago: at tick 300 slot 0 holds tick 0.
    // It is read before this tick overwrites it at the end.
    const uint32_t slot = tick % STUCK_WINDOW;
    const bool pushing = FastLength(&ship->acceleration) > THRUSTING;
    // Before tick 300 the rings are not full and would compare with the zeros they were filled
    // with. From then on the oldest tick leaves the sums, which then cover 299 ticks, and the
    // present one is added where it is needed.
    if (tick >= STUCK_WINDOW) {
        s->thrustCount -= s->thrusting[slot];
        s->push = {s->push.x - s->thrusts[slot].x, s->push.y - s->thrusts[slot].y, 0};
        // Still: every position of the last five seconds within 50.0 of
        // this one, so that going away and coming back is not standing.
        bool still = true;
        for (uint32_t i = 0; i < STUCK_WINDOW && still; ++i) still = FastDistance(&at, &s->positions[i]) < STUCK_DISTANCE;
        // Stuck: thrusting every tick, and on the whole one way (the mean
        // thrust above the limit too), against something that holds it. A
        // skate keeping a spot with corrections this way and that is not.
        const VECTOR mean = {int32_t((int64_t(s->push.x) + ship->acceleration.x) / int32_t(STUCK_WINDOW)),
                             int32_t((int64_t(s->push.y) + ship->acceleration.y) / int32_t(STUCK_WINDOW)), 0};
        // The count must reach the whole window: 299 stored ticks and this one. The mean sorts out
        // corrections; 150 ticks of 0.1 one way and 150 of 0.1 back give a mean of zero and do not
        // count as stuck.
        if (still && s->thrustCount + (pushing ? 1 : 0) == STUCK_WINDOW && FastLength(&mean) > THRUSTING) {
            // The count starts once five seconds have already passed this way, so a value of 60
            // means six seconds against the obstacle, not one.
            if (++s->stuck > s->figures.longestStuck) s->figures.longestStuck = s->stuck;
            // Printed at the start of a stuck stretch alone, not on each of its ticks.
            if (trace && s->stuck == 1) {
                printf("%6u  %s stuck at (%.1f, %.1f) in %s\n", tick, s->figures.name.c_str(), SandboxUnits(at.x),
                       SandboxUnits(at.y), s->brain ? BrainStateName(state) : "autopilot");
            }
        } else {
            s->stuck = 0;
        }
    }
    // This tick takes the place of the one removed above, and both sums follow, so the thrusts
    // never need adding up again over the whole window.
    s->positions[slot] = at;
    s->thrusting[slot] = pushing ? 1 : 0;
    s->thrustCount += s->thrusting[slot];
    s->thrusts[slot] = {ship->acceleration.x, ship->acceleration.y, 0};
    s->push = {s->push.x + ship->acceleration.x, s->push.y + ship->acceleration.y, 0};
    if (tick % MAP_SAMPLE == 0) s->track.push_back(at);
}

// Prints one row for all skates and the ball. A skate without a brain is the human one, so its
// state is the phase of the autopilot that drives it.
void Trace(uint32_t tick, const std::vector<Skate>& skates, const Autopilot& pilot) {
    printf("%6u", tick);
    for (const Skate& s : skates) {
        const ShipState* ship = Ship(s.object);
        const char* state = s.brain ? BrainStateName(BrainStateOf(s.object)) : PhaseName(pilot.phase);
        printf("  %s %-12s (%7.1f, %7.1f) has %4u %-4s", s.figures.name.c_str(), state,
               SandboxUnits(s.object->transform.w[3]), SandboxUnits(s.object->transform.w[7]), ship->hasBallCount,
               ActionWord(ship->ballField));
    }
    printf("  ball (%7.1f, %7.1f)\n", SandboxUnits(TheBall->transform.w[3]), SandboxUnits(TheBall->transform.w[7]));
}

bool IsChatterLine(const std::vector<Skate>& skates, const char* text) {
    // An unused chatter line is an empty string and would match an empty message, so that is ruled
    // out first.
    if (!text[0]) return false;
    for (const Skate& s : skates) {
        if (!s.brain) continue;
        for (const char* line : Ship(s.object)->player.chatterLines) {
            // Compared up to the length a message line can hold, so a longer chatter line still
            // matches its shortened text on the screen.
            if (strncmp(line, text, MESSAGE_LINE_BYTES - 1) == 0) return true;
        }
    }
    return false;
}

// The match clock the runner drives: one tick due per frame.
uint32_t RunnerClockMs = 0;
// The game reads its time through this function, so time stands still until SetMatchTick moves it
// and the result does not depend on the speed of the machine.
uint32_t RunnerClock() { return RunnerClockMs; }
const uint32_t START_MS = 1000;

// The clocks and the period as the match loop sets them before a period.
void ResetMatchGlobals(uint32_t ticks) {
    // Several matches run in one process, so whatever an earlier one left in the game's globals is
    // replaced here. It runs before the skates are made, and the local ship is set again after
    // them.
    SetGameRules(&RUNNER_RULES);
    ResetPlayCounting();
    MatchClock = RunnerClock;
    ResetPeriod(1);
    RunnerClockMs = START_MS;
    StartClock = RunnerClockMs;
    // Half a tick more than the ticks asked for, so the last one still runs.
    EndClock = StartClock + uint32_t((uint64_t(ticks) * 1000 + 59) / 60) + 8;
    // For 18000 ticks the end lies 300008 ms after the start, which gives 300 whole seconds.
    MsLeft = EndClock - RunnerClockMs;
    SecondsLeft = MsLeft / 1000;
    TicksDone = 0;
    memset(MessageLines, 0, sizeof MessageLines);
    strcpy(ScoreboardText[0], "Red     0");
    strcpy(ScoreboardText[1], "Blue    0");
    ChatterSlot = {nullptr, 0, 0};
    LocalShip = nullptr;
    ClearKeyFlags();
}

// The seats of the match last opened, for the figures' names.
std::vector<Seat> names_;

}  // namespace

namespace {
// One table answers all the line-up questions below. The size counts the skates of one side, with
// the human included.
const struct {
    Lineup lineup;
    const char* name;
    int size;
    bool human;
} kLineups[] = {
    {LINEUP_SOLO, "solo", 1, false},        {LINEUP_HUMAN_SOLO, "human-solo", 1, true},
    {LINEUP_PAIR, "pair", 2, false},        {LINEUP_TRIO, "trio", 3, false},
    {LINEUP_HUMAN_PAIR, "human-pair", 2, true}, {LINEUP_HUMAN_TRIO, "human-trio", 3, true},
};
}  // namespace

const char* LineupName(Lineup lineup) {
    for (const auto& l : kLineups) {
        if (l.lineup == lineup) return l.name;
    }
    return "?";
}

// A line-up that is not in the table counts as one skate a side.
int LineupSize(Lineup lineup) {
    for (const auto& l : kLineups) {
        if (l.lineup == lineup) return l.size;
    }
    return 1;
}

bool LineupHasHuman(Lineup lineup) {
    for (const auto& l : kLineups) {
        if (l.lineup == lineup) return l.human;
    }
    return false;
}

// The names must match exactly, and on failure the caller's value is left as it was.
bool ParseLineup(const char* name, Lineup* lineup) {
    for (const auto& l : kLineups) {
        if (strcmp(name, l.name) == 0) {
            *lineup = l.lineup;
            return true;
        }
    }
    return false;
}

// Sets up everything a match needs and either succeeds as a whole or leaves nothing open. After
// the world is open a failure just clears ok, which skips the remaining steps and leads to
// CloseMatch at the end. On success the caller has to close the match.
bool OpenMatch(const std::string& dataDir, const MatchSpec& plan, std::vector<GameObject*>* made) {
    made->clear();
    if (!SandboxOpenWorld("zxbrains", dataDir.c_str(), plan.field.c_str())) return false;
    bool ok = InitCollisions() != 0;
    if (!ok) fprintf(stderr, "zxbrains: out of memory\n");
    if (ok && !SandboxLoadBallTemplates()) {
        fprintf(stderr, "zxbrains: no ball templates in %s\n", dataDir.c_str());
        ok = false;
    }
    ResetMatchGlobals(plan.ticks);
    // The ball comes before the skates, because its global pointer is handed to the brains as they
    // are made.
    if (ok && !SandboxMakeBall()) {
        fprintf(stderr, "zxbrains: cannot make the ball\n");
        ok = false;
    }
    const int size = LineupSize(plan.lineup);
    const bool human = LineupHasHuman(plan.lineup);
    std::vector<Seat> seats;
    for (int team = 0; team < 2 && ok; ++team) {
        const std::vector<std::string>& players = team == 0 ? plan.team1 : plan.team2;
        // MakeLineup indexes the seats by the line-up's size, so a side with too few or too many
        // players has to stop here.
        if (int(players.size()) != size) {
            fprintf(stderr, "zxbrains: %s takes %d player files a side\n", LineupName(plan.lineup), size);
            ok = false;
            break;
        }
        for (int i = 0; i < size; ++i) {
            const bool local = human && team == 0 && i == 0;
            Seat seat;
            seat.player = players[i];
            seat.skate = SkateOf(players[i], local ? PLAYER_LOCAL_HUMAN : PLAYER_COMPUTER);
            // The table is indexed by side size, team and place: the second skate of team 2 in a
            // pair is STARTS[1][1][1], start point 8.
            seat.start = CurrentField ? CurrentField->startPoints[STARTS[size - 1][team][i]] : VECTOR{};
            seat.team = uint16_t(team + 1);
            // The loop goes on after an unreadable file, so all bad files of this side are
            // reported at once.
            if (seat.skate.empty()) {
                fprintf(stderr, "zxbrains: cannot read the player file %s\n", players[i].c_str());
                ok = false;
            }
            seats.push_back(seat);
        }
    }
    // Filled with nulls even after a failure, because CloseMatch walks these entries and skips the
    // nulls.
    made->assign(size_t(2 * size), nullptr);
    if (ok && human) InputType = 2;  // the keyboard, which the autopilot presses
    if (ok && !MakeLineup(plan.lineup, seats, *made)) {
        fprintf(stderr, "zxbrains: cannot make the skates of the %s line-up\n", LineupName(plan.lineup));
        ok = false;
    }
    // Set after the reset above, which clears it. The autopilot runs only while this is set.
    if (ok && human) LocalShip = (*made)[0];
    if (ok) names_ = seats;
    if (!ok) CloseMatch(made);
    return ok;
}

// Moves the clock to the time this tick falls due, rounded up so that it is never short of it:
// tick 1 lies at 16.67 ms and gets 17, tick 3 gets exactly 50. Working from the tick number keeps
// rounding from adding up over a long match.
void SetMatchTick(uint32_t tick) {
    RunnerClockMs = START_MS + uint32_t((uint64_t(tick) * 1000 + 59) / 60);
    TicksDone = tick;
}

// Objects flagged for deletion during the tick leave the world here, before anything is measured
// or the next tick starts.
void FinishMatchTick() {
    if (WorldObjectList) RemoveFlaggedObjects(WorldObjectList, OBJECT_DELETE, WorldLocale);
    UpdateAIMessage();
}

// Takes down a finished match or a half-made one, so null entries and a missing ball are allowed.
// The objects are removed before the collision data and the world they live in.
void CloseMatch(std::vector<GameObject*>* made) {
    // Nothing of the match is written back into the data set: a record
    // without a file name is not saved.
    for (GameObject* o : *made) {
        // This must come before the deletion below, since the record is part of the skate's state.
        if (o && o->state) Ship(o)->player.fileName[0] = 0;
    }
    LocalShip = nullptr;
    // The skates and the ball go; the posts are the field's.
    for (GameObject* o : *made) {
        if (o) o->flags |= OBJECT_DELETE;
    }
    if (TheBall) TheBall->flags |= OBJECT_DELETE;
    // The flags take effect here. The ball's pointer is cleared right after, so that it does not
    // outlive its object.
    if (WorldObjectList) RemoveFlaggedObjects(WorldObjectList, OBJECT_DELETE, WorldLocale);
    TheBall = nullptr;
    made->clear();
    FreeCollisions();
    SandboxCloseWorld();
}

// Plays a whole match and fills the figures. False means that the match could not be opened; a map
// that cannot be written is reported but does not fail the match.
bool RunMatch(const std::string& dataDir, const MatchSpec& plan, MatchFigures* figures) {
    *figures = MatchFigures();
    std::vector<GameObject*> made;
    if (!OpenMatch(dataDir, plan, &made)) return false;
    const bool human = LineupHasHuman(plan.lineup);
    // The seats lie in the same order as the skates, so one index serves both.
    const std::vector<Seat> seats = names_;
    std::vector<Skate> skates(made.size());
    for (size_t i = 0; i < made.size(); ++i) skates[i].object = made[i];
    {
        for (size_t i = 0; i < skates.size(); ++i) {
            Skate& s = skates[i];
            s.brain = !(human && i == 0);
            s.figures.brain = s.brain;
            // The file name up to its first dot: Rookie.ply becomes Rookie. A name without a dot
            // is kept whole.
            s.figures.name = seats[i].player.substr(0, seats[i].player.find('.'));
            s.figures.team = seats[i].team;
            s.positions.assign(STUCK_WINDOW, VECTOR{});
            s.thrusting.assign(STUCK_WINDOW, 0);
            s.thrusts.assign(STUCK_WINDOW, VECTOR{});
        }
        Autopilot pilot = {PHASE_CHASE, SHOOT_FROM_Y, CHARGE_TICKS, 0};
        GameObject* lastHolder = nullptr;
        char shown[MESSAGE_LINE_BYTES] = "";
        std::vector<VECTOR> ballTrack;
        std::vector<ObjectHandler> handlers(skates.size());
        // The handler tells a brain's present role, so the starting ones are kept to notice a
        // change.
        for (size_t i = 0; i < skates.size(); ++i) handlers[i] = skates[i].object->handler;
        // The match also ends early when the game leaves its running state, so the tick count is
        // taken from the loop and not from the plan.
        for (uint32_t tick = 0; tick < plan.ticks && GameState == GAME_RUNNING; ++tick) {
            // The keys are set before the tick that reads them. In an all-computer line-up there
            // is no local ship and this is skipped.
            if (LocalShip) AutopilotKeys(&pilot, LocalShip, TheBall);
            SetMatchTick(tick);
            GameTick();
            FinishMatchTick();
            GameObject* holder = nullptr;
            for (size_t i = 0; i < skates.size(); ++i) {
                Skate& s = skates[i];
                Measure(&s, tick, plan.traceEvery != 0);
                // The first skate found holding the ball counts as the holder, so a tick is
                // credited to one team at most.
                if (!holder && Ship(s.object)->hasBallCount) holder = s.object;
                // A lead or captain handing over: its handler moved to a partner.
                if (s.object->handler != handlers[i]) {
                    // A swap changes the handlers of two skates. Counting just the one that became
                    // lead or captain makes it one swap and not two.
                    if (s.object->handler == PairLeadHandler || s.object->handler == TrioLeadHandler) figures->swaps++;
                    handlers[i] = s.object->handler;
                }
            }
            if (holder) {
                figures->heldTicks++;
                figures->teamHeld[TeamIndex(Ship(holder)->team)]++;
                // The last holder is remembered while the ball is loose. From one skate to loose
                // and back to the same is no change; ending with another skate is one, even if
                // that is a teammate.
                if (lastHolder && holder != lastHolder) figures->changes++;
                lastHolder = holder;
            }
            // A line is counted when the top message changes, not for each tick it stays up. The
            // same line said again while it still shows is not counted twice.
            if (strncmp(shown, MessageLines[0], sizeof shown) != 0) {
                memcpy(shown, MessageLines[0], sizeof shown);
                if (IsChatterLine(skates, shown)) figures->chatter++;
            }
            if (tick % MAP_SAMPLE == 0) ballTrack.push_back({TheBall->transform.w[3], TheBall->transform.w[7], 0});
            if (plan.traceEvery && tick % plan.traceEvery == 0) Trace(tick, skates, pilot);
            figures->ticks = tick + 1;
        }
        figures->score[0] = TeamScore[0];
        figures->score[1] = TeamScore[1];
        for (Skate& s : skates) {
            // These counts live in the skate's own state, so they are copied out before the match
            // is closed below.
            const PlayerRecord& p = Ship(s.object)->player;
            s.figures.shots = p.shots;
            s.figures.passes = p.passes;
            s.figures.passesMade = p.passesMade;
            s.figures.goals = p.goals;
            figures->skates.push_back(s.figures);
        }
        if (!plan.mapFile.empty()) {
            std::vector<MapTrack> tracks;
            for (const Skate& s : skates) tracks.push_back({s.figures.team, false, s.track});
            tracks.push_back({0, true, ballTrack});
            if (!WriteTrackMap(plan.mapFile, tracks)) fprintf(stderr, "zxbrains: cannot write %s\n", plan.mapFile.c_str());
        }
    }
    CloseMatch(&made);
    return true;
}

// Judges the figures against the limits of a plausible game. All limits are checked, so the reason
// can name several failures and not just the first.
PlayCriteria CheckPlay(const MatchSpec& plan, const MatchFigures& f) {
    PlayCriteria c;
    auto fail = [&c](const std::string& why) {
        c.failed = true;
        c.why += (c.why.empty() ? "" : "; ") + why;
    };
    // 3600 ticks are one minute. A match of 18000 ticks is 5.0 minutes and needs at least five
    // possession changes.
    const double minutes = f.ticks / 3600.0;
    const bool human = LineupHasHuman(plan.lineup);
    const bool team = LineupSize(plan.lineup) > 1;
    if (f.score[0] + f.score[1] == 0) fail("no goal");
    if (!human && f.heldTicks) {
        for (int t = 0; t < 2; ++t) {
            // Multiplied out to stay in whole numbers: with the ball held for 8000 ticks, a team
            // fails below 2000. Line-ups with the human are left out of this limit.
            if (f.teamHeld[t] * 4 < f.heldTicks) fail("team " + std::to_string(t + 1) + " held under a quarter");
        }
    }
    // In 18000 ticks the ball must be held for at least 7200; exactly 40% still passes.
    if (f.heldTicks * 10 < f.ticks * 4) fail("ball held under 40%");
    if (f.changes < minutes) fail("under one possession change a minute");
    for (const SkateFigures& s : f.skates) {
        // Any count at all fails, because the measure starts only after five seconds of being
        // stuck.
        if (s.longestStuck) fail(s.name + " stuck");
        if (s.longestUpsideDown > 180) fail(s.name + " upside down over 3 s");
        if (s.longestHold > 1200) fail(s.name + " held the ball over 20 s");
    }
    if (team && !human) {
        // Here a completed pass by either team is enough. A computer pair or trio without one did
        // not play together.
        if (TeamPassesMade(f, 1) + TeamPassesMade(f, 2) == 0) fail("no pass completed");
        for (const SkateFigures& s : f.skates) {
            if (!s.heldTicks) fail(s.name + " never held the ball");
        }
    }
    if (team && human) {
        int32_t passes = 0;
        for (const SkateFigures& s : f.skates) {
            // Only the human's computer teammates are judged. Their aimed passes count even when
            // not completed, which is a milder demand than the one on all-computer teams.
            if (s.team != 1 || !s.brain) continue;
            passes += s.passes;
            if (!s.heldTicks) fail("teammate " + s.name + " never touched the ball");
        }
        if (!passes) fail("the teammates made no pass");
    }
    return c;
}

// Counts completed passes, not aimed ones.
int32_t TeamPassesMade(const MatchFigures& f, uint16_t team) {
    int32_t n = 0;
    for (const SkateFigures& s : f.skates) {
        if (s.team == team) n += s.passesMade;
    }
    return n;
}

std::string MatchLine(const MatchSpec& plan, const MatchFigures& f) {
    auto names = [](const std::vector<std::string>& players) {
        std::string n;
        for (const std::string& p : players) n += (n.empty() ? "" : "+") + p.substr(0, p.find('.'));
        return n;
    };
    std::string line;
    char part[256];
    // A match in which nobody held the ball would divide by zero below; with 1 instead the shares
    // come out as 0%. The same goes for the ticks.
    const double held = f.heldTicks ? f.heldTicks : 1;
    const double ticks = f.ticks ? f.ticks : 1;
    // The held share is of all ticks, while the team shares are of the held time alone and add up
    // to about 100%. Text too long for the buffer is cut off, not written past its end.
    snprintf(part, sizeof part, "%-10s %-10s %s v %s %2u:%-2u held %3.0f%% team %3.0f/%3.0f%% changes %3u",
             LineupName(plan.lineup), plan.field.c_str(), names(plan.team1).c_str(), names(plan.team2).c_str(),
             f.score[0], f.score[1], 100.0 * f.heldTicks / ticks, 100.0 * f.teamHeld[0] / held,
             100.0 * f.teamHeld[1] / held, f.changes);
    line = part;
    if (LineupSize(plan.lineup) > 1) {
        snprintf(part, sizeof part, " completed %d/%d swaps %u", TeamPassesMade(f, 1), TeamPassesMade(f, 2), f.swaps);
        line += part;
    }
    for (const SkateFigures& s : f.skates) {
        // The streaks are counted in ticks, and 60 ticks make a second: a hold of 90 prints as
        // 1.5s.
        snprintf(part, sizeof part, " | %s %3.0f%% sh %2d pa %2d/%-2d hold %4.1fs stuck %4.1fs up %4.1fs", s.name.c_str(),
                 100.0 * s.heldTicks / ticks, s.shots, s.passesMade, s.passes, s.longestHold / 60.0,
                 s.longestStuck / 60.0, s.longestUpsideDown / 60.0);
        line += part;
    }
    snprintf(part, sizeof part, " | chatter %u", f.chatter);
    return line + part;
}

// One line per brain with the share of the match spent in each state. States never entered are
// left out, and the human skate has no line because it has no brain states.
std::string StateTimes(const MatchFigures& f) {
    std::string out;
    for (const SkateFigures& s : f.skates) {
        if (!s.brain) continue;
        out += "  " + s.name + ":";
        const double ticks = f.ticks ? f.ticks : 1;
        for (int state = 0; state <= BRAIN_STATE_LAST; ++state) {
            if (!s.stateTicks[state]) continue;
            char part[64];
            snprintf(part, sizeof part, " %s %.0f%%", BrainStateName(uint16_t(state)), 100.0 * s.stateTicks[state] / ticks);
            out += part;
        }
        out += "\n";
    }
    return out;
}
