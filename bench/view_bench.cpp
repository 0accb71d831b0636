// View benchmark: the game camera's whole draw (stars, background, flat
// pass, the 3D scene, marker, cockpit frame and panels) of a zxview moment,
// per layout, into a memory screen: the display is left out.
// zxbench_view DATADIR [FRAMES] (default 2000); DATADIR holds a generated
// data set.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/window.h"
#include "match/game_object.h"
#include "match/session.h"
#include "match/world.h"
#include "tools/view/view_match.h"

namespace {
typedef std::chrono::steady_clock Clock;

struct Layout {
    const char* name;
    uint16_t mode, hud, outside;
};
const Layout LAYOUTS[] = {
    {"full, heads-up", 0, 1, 0}, {"reduced, heads-up", 1, 1, 0}, {"reduced", 1, 0, 0},
    {"full", 0, 0, 0},           {"outside", 0, 1, 1},
};
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: zxbench_view DATADIR [FRAMES]\n");
        return 2;
    }
    long frames = argc > 2 ? strtol(argv[2], nullptr, 10) : 2000;
    if (frames < 1) return fprintf(stderr, "zxbench_view: FRAMES >= 1\n"), 2;
    if (!ViewOpenMatch("zxbench_view", argv[1], "ice.fld", "Racer.skt")) return 1;
    View view = {{PHASE_CHASE, VIEW_SHOOT_FROM_Y, VIEW_CHARGE_TICKS, 0}, 0, 0};
    for (int i = 0; i < 90; ++i) PlayTick(&view);  // the moment: play under way, ball in front
    std::vector<uint8_t> screen(SCREEN_WIDTH * SCREEN_HEIGHT);
    double slowest = 0;
    for (const Layout& l : LAYOUTS) {
        SetViewLayout(l.mode, l.hud, l.outside);
        for (int i = 0; i < 3; ++i) SendObjectMessage(GameCameraObject, MSG_TICK);
        ScreenWindow->pixels = ScreenWindow->pixelCopy = screen.data();
        ScreenWindow->widthMinus1 = SCREEN_WIDTH - 1;
        Clock::time_point start = Clock::now();
        for (long i = 0; i < frames; ++i) {
            memset(screen.data(), 0, screen.size());
            BroadcastMessage2(WorldObjectList, MSG_DRAW, 1);
        }
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        double fps = frames / seconds;
        printf("view %-18s %8.0f frames/s  %8.1f us/frame\n", l.name, fps, 1e6 * seconds / frames);
        if (slowest == 0 || fps < slowest) slowest = fps;
    }
    printf("view slowest layout %.0f frames/s (target 1000)\n", slowest);
    ViewCloseMatch();
    return 0;
}
