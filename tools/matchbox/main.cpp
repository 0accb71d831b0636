// zxmatch DATADIR FIELD SKATE [TICKS] [OPPONENT]
//
// Puts the ball on the centre of FIELD (a file of DATADIR\Fields), a skate of
// SKATE (DATADIR\Skates) for team 1 on start point 0 driven by a scripted
// autopilot (chase the ball, carry it toward the -1950.0 goal, charge and
// shoot from mid-field), and with OPPONENT a standing team-2 skate on start
// point 6; plays TICKS ticks (default 1200) of the match tick (goal check,
// move, collisions) under the tournament rules with the crease on, and
// prints the play's events: grabs, releases, passes, shots, goals with their
// points, collisions, offside, crease and the heads-up messages. The skates
// play with their files' own factors (the generator's ball factors were
// tuned here). No player file is written back.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/list.h"
#include "engine/locale.h"
#include "engine/object.h"
#include "engine/pspace.h"
#include "engine/tpl.h"
#include "match/ball.h"
#include "match/collide.h"
#include "match/field.h"
#include "match/game_object.h"
#include "match/hud.h"
#include "match/keyboard.h"
#include "match/game_sounds.h"
#include "match/world.h"
#include "match/rules.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/skate.h"
#include "match/skate_links.h"
#include "match/surface.h"
#include "match/world.h"
#include "tools/sandbox/sandbox_world.h"
#include "tools/matchbox/autopilot.h"

namespace {

const char* const PLAYER_FILE = "Player1.ply";
// The standing opponent: a computer player's profile on a skate that no
// input drives (a human skate that is not the local one).
const char* const OPPONENT_FILE = "Blocker.ply";
const uint16_t OPPONENT_KIND = 3;
const uint32_t PERIOD_MS = 5 * 60000 + 500;
const RulesRecord SANDBOX_RULES = {1, 1, 1, 1, 0, 0, 1, 3, 5, 5, 15};
const int32_t SHOOT_FROM_Y = 100 << 16;  // just past mid-field
const uint32_t CHARGE_TICKS = 30;        // a full-strength shot

// What is watched of a skate from tick to tick.
struct SkateView {
    GameObject* skate;
    const char* name;
    uint16_t hasBall;
    int32_t passes, shots, passesMade, goals;
    uint16_t freeze, offside;
};

void Take(SkateView* v) {
    const auto* s = static_cast<const ShipState*>(v->skate->state);
    v->hasBall = s->hasBallCount;
    v->passes = s->player.passes;
    v->shots = s->player.shots;
    v->passesMade = s->player.passesMade;
    v->goals = s->player.goals;
    v->freeze = s->freeze;
    v->offside = s->offside;
}

void Event(uint32_t tick, const char* who, const char* what, const GameObject* at) {
    printf("%5u  %-8s %-28s at (%8.1f, %8.1f)\n", tick, who, what, SandboxUnits(at->transform.w[3]),
           SandboxUnits(at->transform.w[7]));
}

void ReportSkateEvents(uint32_t tick, SkateView* v) {
    SkateView before = *v;
    Take(v);
    char text[64];
    if (!before.hasBall && v->hasBall) Event(tick, v->name, "grabs the ball", v->skate);
    if (before.hasBall && !v->hasBall) Event(tick, v->name, "lets the ball go", v->skate);
    if (v->passes > before.passes) Event(tick, v->name, "passes", v->skate);
    if (v->passesMade > before.passesMade) Event(tick, v->name, "pass completed", v->skate);
    if (v->shots > before.shots) {
        const auto* s = static_cast<const ShipState*>(v->skate->state);
        snprintf(text, sizeof text, "shoots (strength %d)", s->shotStrength);
        Event(tick, v->name, text, v->skate);
    }
    if (v->goals > before.goals) Event(tick, v->name, "credited with the goal", v->skate);
    if (v->freeze > before.freeze) Event(tick, v->name, "collides", v->skate);
    if (!before.offside && v->offside) Event(tick, v->name, "offside", v->skate);
    if (before.offside && !v->offside) Event(tick, v->name, "back onside", v->skate);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<const char*> args(argv + 1, argv + argc);
    if (args.size() < 3 || args.size() > 5) {
        fprintf(stderr, "usage: zxmatch DATADIR FIELD SKATE [TICKS] [OPPONENT]\n");
        return 2;
    }
    const long ticks = args.size() > 3 ? strtol(args[3], nullptr, 10) : 1200;
    if (ticks < 1) {
        fprintf(stderr, "zxmatch: TICKS >= 1\n");
        return 2;
    }
    if (!SandboxOpenWorld("zxmatch", args[0], args[1])) return 1;
    if (!InitCollisions()) {
        fprintf(stderr, "zxmatch: out of memory\n");
        return 1;
    }
    if (!SandboxLoadBallTemplates()) {
        fprintf(stderr, "zxmatch: no ball templates in %s: %s\n", args[0], ThePspace->errorText);
        return 1;
    }
    SetGameRules(&SANDBOX_RULES);
    MatchClock = SandboxClock;
    EndClock = PERIOD_MS;
    SecondsLeft = EndClock / 1000;
    strcpy(ScoreboardText[0], "Red     0");
    strcpy(ScoreboardText[1], "Blue    0");

    if (!SandboxMakeBall()) {
        fprintf(stderr, "zxmatch: cannot make the ball\n");
        return 1;
    }

    std::vector<SkateView> views;
    GameObject* driver = SandboxMakeSkate(1, SHIP_KIND_LOCAL_HUMAN, 0, PLAYER_FILE, args[2]);
    if (!driver) {
        fprintf(stderr, "zxmatch: cannot make the skate %s (player %s)\n", args[2], PLAYER_FILE);
        return 1;
    }
    LocalShip = driver;
    InputType = 2;  // the keyboard, which the autopilot presses
    views.push_back({driver, "red", 0, 0, 0, 0, 0, 0, 0});
    if (args.size() > 4) {
        GameObject* rival = SandboxMakeSkate(2, OPPONENT_KIND, 6, OPPONENT_FILE, args[4]);
        if (!rival) {
            fprintf(stderr, "zxmatch: cannot make the skate %s\n", args[4]);
            return 1;
        }
        views.push_back({rival, "blue", 0, 0, 0, 0, 0, 0, 0});
    }
    for (SkateView& v : views) Take(&v);

    const SkateRecord& k = static_cast<ShipState*>(driver->state)->skate;
    printf("field %s: %s; skate %s: radius %.1f grab %.1f/%.1f shot %.1f/%.1f strength %.3f offense %.4f "
           "defense %.3f drag %.3f\n",
           args[1], CurrentField->secondLine, args[2], SandboxUnits(k.Radius),
           SandboxUnits(k.GrabBallDistance), SandboxUnits(k.GrabFieldSize), SandboxUnits(k.ShootBallDistance), SandboxUnits(k.ShotFieldSize),
           SandboxUnits(k.GrabStrength), SandboxUnits(k.OffenseShotStrength), SandboxUnits(k.DefenseShotStrength),
           SandboxUnits(k.BallDragFactor));

    Autopilot pilot = {PHASE_CHASE, SHOOT_FROM_Y, CHARGE_TICKS, 0};
    char lines[3][MESSAGE_LINE_BYTES] = {};
    uint16_t scores[2] = {0, 0};
    for (uint32_t tick = 0; tick < static_cast<uint32_t>(ticks); ++tick) {
        AutopilotKeys(&pilot, driver, TheBall);
        SandboxTick(tick);

        for (SkateView& v : views) ReportSkateEvents(tick, &v);
        for (int t = 0; t < 2; ++t) {
            if (TeamScore[t] != scores[t]) {
                char text[64];
                snprintf(text, sizeof text, "GOAL, %d point%s (%d : %d)", TeamScore[t] - scores[t],
                         TeamScore[t] - scores[t] == 1 ? "" : "s", TeamScore[0], TeamScore[1]);
                Event(tick, t == 0 ? "red" : "blue", text, TheBall);
                scores[t] = TeamScore[t];
            }
        }
        if (memcmp(lines, MessageLines, sizeof lines) != 0) {
            memcpy(lines, MessageLines, sizeof lines);
            printf("%5u  message  \"%s\" \"%s\" \"%s\"\n", tick, lines[0], lines[1], lines[2]);
        }
        if (tick % 60 == 0) {
            const auto* s = static_cast<const ShipState*>(driver->state);
            printf("%5u  -- %-6s red (%7.1f, %7.1f) ball (%7.1f, %7.1f, %6.1f) speed %5.2f field %2d\n", tick,
                   PhaseName(pilot.phase), SandboxUnits(driver->transform.w[3]), SandboxUnits(driver->transform.w[7]),
                   SandboxUnits(TheBall->transform.w[3]), SandboxUnits(TheBall->transform.w[7]),
                   SandboxUnits(WrapSub(GroundHeight(TheBall->transform.w[3], TheBall->transform.w[7], nullptr),
                                 TheBall->transform.w[11])),
                   SandboxUnits(FastLength(&s->velocity)), s->ballField);
        }
    }
    printf("final score red %d : blue %d\n", TeamScore[0], TeamScore[1]);

    LocalShip = nullptr;
    for (SkateView& v : views) SandboxDropSkate(v.skate);
    TheBall->flags = OBJECT_DELETE;
    RemoveFlaggedObjects(WorldObjectList, 0xFFFFFFFFu, WorldLocale);
    TheBall = nullptr;
    FreeCollisions();
    SandboxCloseWorld();
    return 0;
}
