#include "tools/brains/match_runner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "brains/brain_frame.h"
#include "brains/chatter.h"
#include "brains/solo_opponent.h"
#include "engine/list.h"
#include "match/collide.h"
#include "match/field.h"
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
const int32_t SHOOT_FROM_Y = 100 << 16;
const uint32_t CHARGE_TICKS = 30;
const uint32_t STUCK_WINDOW = 300;          // five seconds
const int32_t STUCK_DISTANCE = 50 << 16;
const int32_t THRUSTING = 3277;             // 0.05 per tick: more than drifting onto a spot
const uint32_t MAP_SAMPLE = 10;             // ticks between track points

// Start points and headings of the 1-a-side line-up: team 1 on point 0
// facing 0, team 2 on point 6 facing 180.
const int START_TEAM1 = 0, START_TEAM2 = 6;

struct Skate {
    GameObject* object = nullptr;
    bool brain = false;
    SkateFigures figures;
    uint32_t hold = 0, stuck = 0, upside = 0;
    std::vector<VECTOR> positions;  // the last STUCK_WINDOW ticks, a ring
    std::vector<uint8_t> thrusting;
    uint32_t thrustCount = 0;
    std::vector<VECTOR> track;
};

ShipState* Ship(GameObject* o) { return static_cast<ShipState*>(o->state); }

// The skate file a player file names; empty when it cannot be read.
std::string SkateOf(const std::string& player, uint16_t kind) {
    PlayerRecord* record = LoadPlayerFile(player.c_str(), kind, nullptr);
    if (!record) return "";
    std::string skate(record->skateFile, strnlen(record->skateFile, PLAYER_NAME_BYTES));
    FreePlayerRecord(record);
    return skate;
}

GameObject* MakeBrain(uint16_t team, GameObject* opponent, const std::string& player, VECTOR* start) {
    const std::string skate = SkateOf(player, PLAYER_COMPUTER);
    if (skate.empty()) return nullptr;
    return CreateObjectArgs(SoloOpponentHandler,
                            MakeSoloOpponentArgs(team, TheBall, opponent, start, team == 2 ? ANGLE_180 : 0,
                                                 player.c_str(), skate.c_str()));
}

GameObject* MakeHuman(const std::string& player, VECTOR* start) {
    const std::string skate = SkateOf(player, PLAYER_LOCAL_HUMAN);
    if (skate.empty()) return nullptr;
    return CreateObjectArgs(HumanShipHandler, MakeHumanShipArgs(1, SHIP_KIND_LOCAL_HUMAN, start, 0, player.c_str(),
                                                                skate.c_str()));
}

const char* ActionWord(int16_t field) { return field < 0 ? "grab" : field > 0 ? "shot" : "off"; }

void Measure(Skate* s, uint32_t tick, bool trace) {
    const ShipState* ship = Ship(s->object);
    const MATRIX& t = s->object->transform;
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
    const uint32_t slot = tick % STUCK_WINDOW;
    const bool pushing = FastLength(&ship->acceleration) > THRUSTING;
    if (tick >= STUCK_WINDOW) {
        s->thrustCount -= s->thrusting[slot];
        // Still: every position of the last five seconds within 50.0 of
        // this one, so that going away and coming back is not standing.
        bool still = true;
        for (uint32_t i = 0; i < STUCK_WINDOW && still; ++i) still = FastDistance(&at, &s->positions[i]) < STUCK_DISTANCE;
        if (still && s->thrustCount + (pushing ? 1 : 0) == STUCK_WINDOW) {
            if (++s->stuck > s->figures.longestStuck) s->figures.longestStuck = s->stuck;
            if (trace && s->stuck == 1) {
                printf("%6u  %s stuck at (%.1f, %.1f) in %s\n", tick, s->figures.name.c_str(), SandboxUnits(at.x),
                       SandboxUnits(at.y), s->brain ? BrainStateName(SoloTailOf(s->object)->state) : "autopilot");
            }
        } else {
            s->stuck = 0;
        }
    }
    s->positions[slot] = at;
    s->thrusting[slot] = pushing ? 1 : 0;
    s->thrustCount += s->thrusting[slot];
    if (tick % MAP_SAMPLE == 0) s->track.push_back(at);
}

void Trace(uint32_t tick, const std::vector<Skate>& skates, const Autopilot& pilot) {
    printf("%6u", tick);
    for (const Skate& s : skates) {
        const ShipState* ship = Ship(s.object);
        const char* state = s.brain ? BrainStateName(SoloTailOf(s.object)->state) : PhaseName(pilot.phase);
        printf("  %s %-12s (%7.1f, %7.1f) has %4u %-4s", s.figures.name.c_str(), state,
               SandboxUnits(s.object->transform.w[3]), SandboxUnits(s.object->transform.w[7]), ship->hasBallCount,
               ActionWord(ship->ballField));
    }
    printf("  ball (%7.1f, %7.1f)\n", SandboxUnits(TheBall->transform.w[3]), SandboxUnits(TheBall->transform.w[7]));
}

bool IsChatterLine(const std::vector<Skate>& skates, const char* text) {
    if (!text[0]) return false;
    for (const Skate& s : skates) {
        if (!s.brain) continue;
        for (const char* line : Ship(s.object)->player.chatterLines) {
            if (strncmp(line, text, MESSAGE_LINE_BYTES - 1) == 0) return true;
        }
    }
    return false;
}

void ResetMatchGlobals(uint32_t ticks) {
    SetGameRules(&RUNNER_RULES);
    ResetPlayCounting();
    MatchClock = SandboxClock;
    SandboxClockMs = 0;
    StartClock = 0;
    EndClock = ticks * 1000 / 60 + 500;
    SecondsLeft = EndClock / 1000;
    TeamScore[0] = TeamScore[1] = 0;
    TeamScored[0] = TeamScored[1] = 0;
    memset(MessageLines, 0, sizeof MessageLines);
    strcpy(ScoreboardText[0], "Red     0");
    strcpy(ScoreboardText[1], "Blue    0");
    ChatterSlot = {nullptr, 0, 0};
    LocalShip = nullptr;
    ClearKeyFlags();
}

}  // namespace

const char* LineupName(Lineup lineup) { return lineup == LINEUP_HUMAN_SOLO ? "human-solo" : "solo"; }

bool ParseLineup(const char* name, Lineup* lineup) {
    if (strcmp(name, "solo") == 0) {
        *lineup = LINEUP_SOLO;
    } else if (strcmp(name, "human-solo") == 0) {
        *lineup = LINEUP_HUMAN_SOLO;
    } else {
        return false;
    }
    return true;
}

bool RunMatch(const std::string& dataDir, const MatchSpec& plan, MatchFigures* figures) {
    *figures = MatchFigures();
    if (!SandboxOpenWorld("zxbrains", dataDir.c_str(), plan.field.c_str())) return false;
    bool ok = InitCollisions() != 0;
    if (!ok) fprintf(stderr, "zxbrains: out of memory\n");
    if (ok && !SandboxLoadBallTemplates()) {
        fprintf(stderr, "zxbrains: no ball templates in %s\n", dataDir.c_str());
        ok = false;
    }
    ResetMatchGlobals(plan.ticks);
    if (ok && !SandboxMakeBall()) {
        fprintf(stderr, "zxbrains: cannot make the ball\n");
        ok = false;
    }
    std::vector<Skate> skates(2);
    VECTOR start1 = CurrentField ? CurrentField->startPoints[START_TEAM1] : VECTOR{};
    VECTOR start2 = CurrentField ? CurrentField->startPoints[START_TEAM2] : VECTOR{};
    if (ok && plan.lineup == LINEUP_SOLO) {
        // The first brain is made before its opponent exists and linked to it after.
        skates[0].object = MakeBrain(1, nullptr, plan.team1, &start1);
        skates[1].object = skates[0].object ? MakeBrain(2, skates[0].object, plan.team2, &start2) : nullptr;
        if (skates[1].object) LinkBrainSkate(&SoloBrainKind, skates[0].object, 0, skates[1].object);
        skates[0].brain = skates[1].brain = true;
    } else if (ok) {
        skates[0].object = MakeHuman(plan.team1, &start1);
        LocalShip = skates[0].object;
        InputType = 2;  // the keyboard, which the autopilot presses
        skates[1].object = skates[0].object ? MakeBrain(2, skates[0].object, plan.team2, &start2) : nullptr;
        skates[1].brain = true;
    }
    if (ok && (!skates[0].object || !skates[1].object)) {
        fprintf(stderr, "zxbrains: cannot make the skates of %s and %s\n", plan.team1.c_str(), plan.team2.c_str());
        ok = false;
    }
    if (ok) {
        for (int i = 0; i < 2; ++i) {
            Skate& s = skates[i];
            s.figures.name = i == 0 ? plan.team1 : plan.team2;
            s.figures.name = s.figures.name.substr(0, s.figures.name.find('.'));
            s.figures.team = uint16_t(i + 1);
            s.positions.assign(STUCK_WINDOW, VECTOR{});
            s.thrusting.assign(STUCK_WINDOW, 0);
        }
        Autopilot pilot = {PHASE_CHASE, SHOOT_FROM_Y, CHARGE_TICKS, 0};
        GameObject* lastHolder = nullptr;
        char shown[MESSAGE_LINE_BYTES] = "";
        std::vector<VECTOR> ballTrack;
        for (uint32_t tick = 0; tick < plan.ticks; ++tick) {
            if (LocalShip) AutopilotKeys(&pilot, LocalShip, TheBall);
            SandboxTick(tick);
            UpdateAIMessage();
            GameObject* holder = nullptr;
            for (Skate& s : skates) {
                Measure(&s, tick, plan.traceEvery != 0);
                if (!holder && Ship(s.object)->hasBallCount) holder = s.object;
            }
            if (holder) {
                figures->heldTicks++;
                figures->teamHeld[TeamIndex(Ship(holder)->team)]++;
                if (lastHolder && holder != lastHolder) figures->changes++;
                lastHolder = holder;
            }
            if (strncmp(shown, MessageLines[0], sizeof shown) != 0) {
                memcpy(shown, MessageLines[0], sizeof shown);
                if (IsChatterLine(skates, shown)) figures->chatter++;
            }
            if (tick % MAP_SAMPLE == 0) ballTrack.push_back({TheBall->transform.w[3], TheBall->transform.w[7], 0});
            if (plan.traceEvery && tick % plan.traceEvery == 0) Trace(tick, skates, pilot);
        }
        figures->ticks = plan.ticks;
        figures->score[0] = TeamScore[0];
        figures->score[1] = TeamScore[1];
        for (Skate& s : skates) {
            const PlayerRecord& p = Ship(s.object)->player;
            s.figures.shots = p.shots;
            s.figures.passes = p.passes;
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
    // Nothing of the match is written back into the data set: a record
    // without a file name is not saved.
    for (Skate& s : skates) {
        if (s.object && s.object->state) Ship(s.object)->player.fileName[0] = 0;
    }
    LocalShip = nullptr;
    // The skates and the ball go; the posts are the field's.
    for (Skate& s : skates) {
        if (s.object) s.object->flags |= OBJECT_DELETE;
    }
    if (TheBall) TheBall->flags |= OBJECT_DELETE;
    if (WorldObjectList) RemoveFlaggedObjects(WorldObjectList, OBJECT_DELETE, WorldLocale);
    TheBall = nullptr;
    FreeCollisions();
    SandboxCloseWorld();
    return ok;
}

PlayCriteria CheckPlay(const MatchSpec& plan, const MatchFigures& f) {
    PlayCriteria c;
    auto fail = [&c](const std::string& why) {
        c.failed = true;
        c.why += (c.why.empty() ? "" : "; ") + why;
    };
    const double minutes = f.ticks / 3600.0;
    if (f.score[0] + f.score[1] == 0) fail("no goal");
    if (plan.lineup == LINEUP_SOLO && f.heldTicks) {
        for (int t = 0; t < 2; ++t) {
            if (f.teamHeld[t] * 4 < f.heldTicks) fail("team " + std::to_string(t + 1) + " held under a quarter");
        }
    }
    if (f.heldTicks * 10 < f.ticks * 4) fail("ball held under 40%");
    if (f.changes < minutes) fail("under one possession change a minute");
    for (const SkateFigures& s : f.skates) {
        if (s.longestStuck) fail(s.name + " stuck");
        if (s.longestUpsideDown > 180) fail(s.name + " upside down over 3 s");
        if (s.longestHold > 1200) fail(s.name + " held the ball over 20 s");
    }
    return c;
}

std::string MatchLine(const MatchSpec& plan, const MatchFigures& f) {
    char line[512];
    const double held = f.heldTicks ? f.heldTicks : 1;
    int n = snprintf(line, sizeof line, "%-10s %-10s %-9s v %-9s %2u:%-2u held %3.0f%% team %3.0f/%3.0f%% changes %3u",
                     LineupName(plan.lineup), plan.field.c_str(), f.skates.size() > 0 ? f.skates[0].name.c_str() : "",
                     f.skates.size() > 1 ? f.skates[1].name.c_str() : "", f.score[0], f.score[1],
                     100.0 * f.heldTicks / (f.ticks ? f.ticks : 1), 100.0 * f.teamHeld[0] / held,
                     100.0 * f.teamHeld[1] / held, f.changes);
    for (const SkateFigures& s : f.skates) {
        if (n < 0 || size_t(n) >= sizeof line) break;
        n += snprintf(line + n, sizeof line - n, " | %s %3.0f%% sh %2d pa %2d hold %4.1fs stuck %4.1fs up %4.1fs",
                      s.name.c_str(), 100.0 * s.heldTicks / (f.ticks ? f.ticks : 1), s.shots, s.passes,
                      s.longestHold / 60.0, s.longestStuck / 60.0, s.longestUpsideDown / 60.0);
    }
    if (n >= 0 && size_t(n) < sizeof line) snprintf(line + n, sizeof line - n, " | chatter %u", f.chatter);
    return line;
}
