// The match zxview and the view benchmark play: the world as a game builds
// it, the ball, a home skate driven by the sandbox autopilot, a standing
// away opponent and the game camera, played one tick at a time on the
// match clock of the view.
#include "tools/view/view_match.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/display.h"
#include "engine/list.h"
#include "engine/locale.h"
#include "engine/object.h"
#include "match/ball.h"
#include "match/collide.h"
#include "match/field.h"
#include "match/frame.h"
#include "match/game_camera.h"
#include "match/game_object.h"
#include "match/hud.h"
#include "match/rules.h"
#include "match/ship_state.h"
#include "match/skate.h"
#include "match/skate_links.h"
#include "match/surface.h"
#include "match/world.h"
#include "tools/sandbox/sandbox_world.h"

namespace {

const char* const PLAYER_FILE = "Player1.ply";
const char* const OPPONENT_FILE = "Blocker.ply";
const uint16_t OPPONENT_KIND = 3;
const uint32_t PERIOD_MS = 5 * 60000 + 500;
const RulesRecord VIEW_RULES = {1, 1, 1, 1, 0, 0, 1, 3, 5, 5, 15};

// During the fly-in the view's clock follows the wall clock, so that each
// fly-in frame is held its 40 ms as in a game; in play it is the tick clock.
bool FlyingIn = false;
std::chrono::steady_clock::time_point FlyInStart;
uint32_t ViewClock() {
    if (!FlyingIn) return ClockMs;
    const auto elapsed = std::chrono::steady_clock::now() - FlyInStart;
    return ClockMs + static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace

uint32_t ClockMs = 0;

namespace {
// The match clock one tick on, and the autopilot's keys for that tick.
void NextTick(View* v) {
    v->tick += 1;
    ClockMs = StartClock + v->tick * 1000 / 60 + 1;
    AutopilotKeys(&v->pilot, LocalShip, TheBall);
}
}  // namespace

void ViewFlyIn(int32_t position) {
    FlyingIn = true;
    FlyInStart = std::chrono::steady_clock::now();
    GameEntry(position);
    FlyingIn = false;
}

void PlayTick(View* v) {
    NextTick(v);
    GameTick();
    TicksDone = v->tick;
}

void PlayFrame(View* v) {
    NextTick(v);
    GameFrame();
    v->frames += 1;
}

bool ViewOpenMatch(const char* tool, const char* dataDir, const char* field, const char* skate) {
    if (!SandboxOpenWorld(tool, dataDir, field) || !InitCollisions()) return false;
    InitStars(GAME_STARS);
    if (!InitHudColours()) fprintf(stderr, "%s: no font: the text panels stay empty\n", tool);
    DDSetPalette();
    SetGameRules(&VIEW_RULES);
    ResetPeriod(1);
    MatchClock = ViewClock;
    StartClock = 0;
    TicksDone = 0;
    EndClock = PERIOD_MS;
    SecondsLeft = EndClock / 1000;
    SetScoreboardNames("Hornets", "Comets");

    TheBall = CreateObject(BallHandler);
    if (!TheBall) return fprintf(stderr, "%s: cannot make the ball\n", tool), false;
    MATRIX_set_translation(&TheBall->transform, 0, 0, WrapSub(GroundHeight(0, 0, nullptr), 18 << 16));
    TheBall->tickStart = {0, 0, TheBall->transform.w[11]};
    // Local position 1: the home team's first start point (S6), where the
    // fly-in ends.
    LocalShip = SandboxMakeSkate(2, SHIP_KIND_LOCAL_HUMAN, 6, PLAYER_FILE, skate);
    Opponent1 = LocalShip ? SandboxMakeSkate(1, OPPONENT_KIND, 0, OPPONENT_FILE, skate) : nullptr;
    if (!LocalShip || !Opponent1) return fprintf(stderr, "%s: cannot make the skates of %s\n", tool, skate), false;
    InputType = 2;
    GameCameraObject = CreateObjectArgs(CameraHandler, MakeCameraArgs(LocalShip, TheBall));
    if (!GameCameraObject) return fprintf(stderr, "%s: cannot make the camera\n", tool), false;

    return true;
}

void ViewCloseMatch() {
    SandboxDropSkate(LocalShip);
    SandboxDropSkate(Opponent1);
    // Posts and obstacles go with the field.
    for (auto* o = static_cast<GameObject*>(ListFirst(WorldObjectList)); o;
         o = static_cast<GameObject*>(ListNext(WorldObjectList)))
        if (o->kind != KIND_POST) o->flags |= OBJECT_PURGE;
    RemoveFlaggedObjects(WorldObjectList, OBJECT_PURGE, WorldLocale);
    LocalShip = Opponent1 = TheBall = GameCameraObject = nullptr;
    FreeCollisions();
    FreeStars();
    FreeHudFont();
    SandboxCloseWorld();
}
