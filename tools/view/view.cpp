// zxview DATADIR FIELD SKATE [SCRIPT]
//
// The match on screen as a game builds it: the world (Init3D), the stars and
// heads-up colours, the game's templates, FIELD (a file of DATADIR\Fields),
// the ball on the centre spot, a home-team skate of SKATE driven by the
// sandbox autopilot, a standing away-team opponent and the game camera; then
// the fly-in and the frames of play with the match clock advanced one tick
// per frame, each frame the game's own (GameFrame). SCRIPT (a text file, one command a line) drives the view
// switches; without one the built-in script below runs:
//   frames N     play N frames
//   key F1|F2|F3 the in-game keyboard's view keys
//   freeze N     the local skate frozen for N ticks (the warning light)
//   goal         the ball sent over the +1950.0 goal line
//   shot NAME    draw one frame, log "zxview: shot NAME CHECKSUM" with the
//                back buffer's checksum, then flip it
// The fly-in's last picture is always the first shot, "flyin".
// Under Windows each shot stays on the display for a moment, so that a
// screenshot can be taken of it; on the host every shot is written as
// NAME.bmp into the working folder. The log is "zintrix.log" in the folder
// zxview was started in; its last line is "zxview: done".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/list.h"
#include "engine/locale.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/pspace.h"
#include "engine/window.h"
#include "match/ball.h"
#include "match/collide.h"
#include "match/field.h"
#include "match/frame.h"
#include "match/game_camera.h"
#include "match/game_object.h"
#include "match/hud.h"
#include "match/keyboard.h"
#include "match/rules.h"
#include "match/ship_state.h"
#include "match/skate.h"
#include "match/skate_links.h"
#include "match/surface.h"
#include "match/world.h"
#include "tools/matchbox/autopilot.h"
#include "tools/sandbox/sandbox_world.h"
#include "tools/view/view_edge.h"
#include "tools/view/view_match.h"

namespace {

const char* const BUILT_IN_SCRIPT =
    "frames 90\n"
    "shot full_hud\n"
    "key F1\n"
    "frames 30\n"
    "shot reduced_hud\n"
    "key F2\n"
    "frames 30\n"
    "shot reduced_plain\n"
    "key F1\n"
    "frames 30\n"
    "shot full_plain\n"
    "key F2\n"
    "key F3\n"
    "frames 40\n"
    "shot outside\n"
    "key F3\n"
    "frames 40\n"
    "freeze 140\n"
    "frames 76\n"
    "shot light\n"
    "goal\n"
    "frames 12\n"
    "shot goal\n";

// FNV-1a over the 320 x 200 pixels, rows by the Window's pitch.
uint32_t ScreenChecksum(const Window* w) {
    uint32_t h = 2166136261u;
    if (!w || !w->pixels) return h;
    int32_t pitch = w->widthMinus1 + 1;
    for (int32_t y = 0; y < SCREEN_HEIGHT; ++y)
        for (int32_t x = 0; x < SCREEN_WIDTH; ++x) h = (h ^ w->pixels[y * pitch + x]) * 16777619u;
    return h;
}

// The shot taker: the last object of the world list, so that on the draw
// message of GameFrame it sees the whole picture inside the frame's lock.
// With a shot pending it logs the picture's checksum and hands it to the
// edge before the frame is flipped.
const char* PendingShot = nullptr;

int ShotTakerHandler(GameObject* object, ObjectMessage* message) {
    switch (message->type) {
        case MSG_CREATE: return WorldObjectList && ListAddTail(WorldObjectList, object) == 0 ? 0 : 1;
        case MSG_DRAW:
            if (PendingShot && ScreenWindow) {
                LogMessage("zxview: shot %s %08x\n", PendingShot, ScreenChecksum(ScreenWindow));
                ViewSaveShot(PendingShot, ScreenWindow);
            }
            PendingShot = nullptr;
            return 0;
        default: return 0;
    }
}

// One frame of the game; a named shot is logged, saved and held.
void Frame(View* v, const char* shot) {
    PendingShot = shot;
    PlayFrame(v);
    if (shot) ViewHoldShot();
    PendingShot = nullptr;
}

uint32_t KeyCode(const char* name) {
    if (!strcmp(name, "F1")) return VKEY_F1;
    if (!strcmp(name, "F2")) return VKEY_F2;
    if (!strcmp(name, "F3")) return VKEY_F3;
    return 0;
}

bool RunScript(View* v, const std::string& script) {
    size_t at = 0;
    int line = 0;
    while (at < script.size()) {
        size_t end = script.find('\n', at);
        std::string text = script.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? script.size() : end + 1;
        ++line;
        char word[32] = {}, arg[64] = {};
        if (sscanf(text.c_str(), "%31s %63s", word, arg) < 1 || word[0] == '#') continue;
        if (!strcmp(word, "frames")) {
            long n = strtol(arg, nullptr, 10);
            if (n < 1 || n > 100000) return fprintf(stderr, "zxview: line %d: frames 1..100000\n", line), false;
            for (long i = 0; i < n; ++i) Frame(v, nullptr);
        } else if (!strcmp(word, "key")) {
            uint32_t key = KeyCode(arg);
            if (!key) return fprintf(stderr, "zxview: line %d: key F1, F2 or F3\n", line), false;
            KeyDown(key, key, 0, 0);
            KeyUp(key);
        } else if (!strcmp(word, "freeze")) {
            long n = strtol(arg, nullptr, 10);
            if (n < 1 || n > 60000) return fprintf(stderr, "zxview: line %d: freeze 1..60000\n", line), false;
            static_cast<ShipState*>(LocalShip->state)->freeze = static_cast<uint16_t>(n);
        } else if (!strcmp(word, "goal")) {
            auto* ball = static_cast<BallState*>(TheBall->state);
            // Toward the +1950.0 goal line, which the home team attacks.
            MATRIX_set_translation(&TheBall->transform, 0, 1930 << 16, TheBall->transform.w[11]);
            TheBall->tickStart = {0, 1930 << 16, TheBall->transform.w[11]};
            ball->velocity = {0, 12 << 16, 0};
        } else if (!strcmp(word, "shot")) {
            if (!arg[0]) return fprintf(stderr, "zxview: line %d: shot NAME\n", line), false;
            Frame(v, arg);
        } else {
            return fprintf(stderr, "zxview: line %d: unknown command %s\n", line, word), false;
        }
    }
    return true;
}

bool ReadScript(const char* path, std::string* out) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
    fclose(f);
    return true;
}

}  // namespace

int ViewMain(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        fprintf(stderr, "usage: zxview DATADIR FIELD SKATE [SCRIPT]\n");
        return 2;
    }
    std::string script = BUILT_IN_SCRIPT;
    if (argc == 5) {
        script.clear();
        if (!ReadScript(argv[4], &script)) return fprintf(stderr, "zxview: cannot read %s\n", argv[4]), 2;
    }
    OpenDebugLog("zintrix.log");
    if (!ViewOpenDisplay()) {
        fprintf(stderr, "zxview: the display cannot start\n");
        return 1;
    }
    if (!ViewOpenMatch("zxview", argv[1], argv[2], argv[3])) return 1;
    // The fly-in, and its last picture once more as the first shot; then the
    // cockpit layout the period starts with.
    View view = {{PHASE_CHASE, VIEW_SHOOT_FROM_Y, VIEW_CHARGE_TICKS, 0}, 0, 0};
    if (!CreateObject(ShotTakerHandler)) {
        fprintf(stderr, "zxview: cannot make the shot taker\n");
        ViewCloseMatch();
        ViewCloseDisplay();
        return 1;
    }
    ViewFlyIn(1);
    Frame(&view, "flyin");
    SetViewLayout(0, 1, 0);
    bool ok = RunScript(&view, script);
    LogMessage("zxview: %u frames, %u ticks, score %d : %d\n", view.frames, view.tick, TeamScore[0], TeamScore[1]);

    ViewCloseMatch();
    ViewCloseDisplay();
    LogMessage("zxview: done\n");
    CloseDebugLog();
    return ok ? 0 : 1;
}
