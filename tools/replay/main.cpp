// zxreplay DATADIR FIELD SKATE TICKS
//
// The instant replay on its own: plays TICKS ticks of the autopilot match
// (the ball, a home skate on the sandbox autopilot and a standing opponent,
// both of SKATE, on FIELD of DATADIR) without a display, then opens the
// replay's control dialog over a plain window, as the statistics dialog of a
// pause would. Every step the replay shows is logged as "zxreplay: step
// CURSOR SCORE1:SCORE2 SECONDS" (debug log in DATADIR and standard output);
// when the dialog closes the state it put back is logged and the program
// ends with 0. zxreplaypost and zxprobe drive it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "engine/log.h"
#include "match/ball.h"
#include "match/frame.h"
#include "match/game_object.h"
#include "match/game_edges.h"
#include "match/replay.h"
#include "match/session.h"
#include "tools/view/view_match.h"

namespace {

void Say(const char* format, unsigned a, unsigned b, unsigned c, unsigned d = 0) {
    char line[160];
    snprintf(line, sizeof line, format, a, b, c, d);
    LogMessage("%s", line);
    fputs(line, stdout);
    fflush(stdout);
}

// The replay window's menu as the dialog set it up: "zxreplay: menu ID
// en=0/1 chk=0/1" for each item (another process cannot read it).
void LogMenu() {
    HWND window = FindWindowA("Instant Replay", nullptr);
    HMENU menu = window ? GetMenu(window) : nullptr;
    for (unsigned id = IDM_REPLAY_SIDELINE; menu && id <= IDM_REPLAY_ZOOM_OUT; ++id) {
        const UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
        if (state == UINT(-1)) continue;
        Say("zxreplay: menu %u en=%u chk=%u\n", id, (state & (MF_GRAYED | MF_DISABLED)) ? 0 : 1,
            (state & MF_CHECKED) ? 1 : 0);
    }
}

void LogStep() {
    static bool menuShown = false;
    if (!menuShown) {
        menuShown = true;
        LogMenu();
    }
    Say("zxreplay: step %u %u:%u %u\n", unsigned(ScoreHistoryCursor), TeamScore[TeamIndex(1)], TeamScore[TeamIndex(2)],
        SecondsLeft);
}

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The ball stands where its newest record has it.
bool BallAtNewest() {
    if (!TheBall || !TheBall->state) return false;
    const ReplayTrack& track = static_cast<BallState*>(TheBall->state)->replay;
    const MATRIX& newest = track.entries[(track.writeIndex + REPLAY_ENTRIES - 1) % REPLAY_ENTRIES];
    for (int i = 0; i < 12; ++i)
        if (newest.w[i] != TheBall->transform.w[i]) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: zxreplay DATADIR FIELD SKATE TICKS\n");
        return 2;
    }
    const long ticks = strtol(argv[4], nullptr, 10);
    if (ticks < 0 || ticks > 100000) {
        fprintf(stderr, "zxreplay: TICKS from 0 to 100000\n");
        return 2;
    }
    // The match runs on the view's clock; the replay plays on the game's.
    uint32_t (*gameClock)() = MatchClock;
    if (!ViewOpenMatch("zxreplay", argv[1], argv[2], argv[3])) return 1;
    OpenDebugLog("zintrix.log");
    View v = {{PHASE_CHASE, VIEW_SHOOT_FROM_Y, VIEW_CHARGE_TICKS, 0}, 0, 0};
    for (long t = 0; t < ticks && GameState == GAME_RUNNING; ++t) PlayTick(&v);
    Say("zxreplay: played %u ticks, score %u:%u, %u seconds left\n", v.tick, TeamScore[TeamIndex(1)],
        TeamScore[TeamIndex(2)], SecondsLeft);

    MatchClock = gameClock;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    AppInstance = instance;
    WNDCLASSA c = {};
    c.lpfnWndProc = PlainWindowProc;
    c.hInstance = instance;
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    c.lpszClassName = "zxreplay";
    RegisterClassA(&c);
    HWND window = CreateWindowA("zxreplay", "zxreplay", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr,
                                instance, nullptr);
    if (!window) {
        fprintf(stderr, "zxreplay: no window\n");
        ViewCloseMatch();
        return 1;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    ReplayStepObserver = LogStep;
    RunReplayDialog(instance, window, 1);
    ReplayStepObserver = nullptr;
    Say("zxreplay: restored %u:%u, %u seconds left, ball at its newest record %u\n", TeamScore[TeamIndex(1)],
        TeamScore[TeamIndex(2)], SecondsLeft, BallAtNewest() ? 1 : 0);
    DestroyWindow(window);
    ViewCloseMatch();
    LogMessage("zxreplay: done\n");
    puts("zxreplay: done");
    CloseDebugLog();
    return 0;
}
