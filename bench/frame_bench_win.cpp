// Frame benchmark on the full-screen 320x200x8 display (Windows build, run
// under Wine by bench/frame_bench.sh): a bare DirectDraw loop of its own
// (lock, fill the back buffer, unlock, flip) and the frame of the standard
// scene over the same display (clear, lock, camera draw into the back
// buffer, unlock, flip), measured in one run, and their ratio; the render
// alone into memory beside them. Then the game's own frame (GameFrame: the
// game camera's whole draw of a zxview moment with the cockpit and the
// heads-up display, lock, unlock, flip) beside the bare loop again. The
// figures go to stdout and to "zxbench_frame.txt" in the working folder.
//
// zxbench_frame [FRAMES] (default 600)
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/yardsticks.h"
#include "engine/camera.h"
#include "engine/display.h"
#include "engine/log.h"
#include "engine/window.h"
#include "match/frame.h"
#include "match/world.h"
#include "tools/scene/display_window.h"
#include "tools/scene/scene.h"
#include "tools/view/view_match.h"
#include "tools/writers/data_set.h"
#include "tools/writers/match_files.h"

namespace {
typedef std::chrono::steady_clock Clock;

const double TARGET_FRAME = 0.8;  // game frame rate over the bare loop's

FILE* Out = nullptr;

void Print(const char* format, double a, double b = 0, double c = 0) {
    char line[512];
    snprintf(line, sizeof line, format, a, b, c);
    fputs(line, stdout);
    fflush(stdout);
    if (Out) {
        fputs(line, Out);
        fflush(Out);
    }
}

// Frames per second of the fastest batch (BenchBatches); frame returns
// false when a lock, draw or flip failed.
template <typename Frame>
double BestFps(int frames, Frame frame, bool* ok) {
    int batches, per;
    BenchBatches(frames, &batches, &per);
    double best = 0;
    for (int b = 0; b < batches; ++b) {
        Clock::time_point start = Clock::now();
        for (int i = 0; i < per; ++i) {
            DisplayWindowPump();
            if (!frame(i)) {
                *ok = false;
                return 0;
            }
        }
        double t = std::chrono::duration<double>(Clock::now() - start).count() / per;
        if (b == 0 || t < best) best = t;
    }
    return 1 / best;
}

// The bare loop: lock, fill every line of the back buffer with one colour
// (a new one each frame), unlock, flip.
bool BareFrame(int i) {
    Window screen{};
    if (!DDLock(&screen)) return false;
    const int32_t pitch = screen.widthMinus1 + 1;
    for (int y = 0; y < SCENE_HEIGHT; ++y) memset(screen.pixels + y * pitch, i & 0xFF, SCENE_WIDTH);
    return DDUnlock() && DDFlip();
}

// The bare loop after the game frame's colour-fill clear (DDClear), to
// show what the clear itself costs on this display.
bool ClearedBareFrame(int i) {
    DDClear(0);
    return BareFrame(i);
}

// The scene's frame: clear, lock, the camera draws the scene straight into
// the back buffer, unlock, flip. The scene's Window follows each lock.
bool SceneFrame(Scene* scene) {
    DDClear(0);
    if (!DDLock(scene->window)) return false;
    const bool drawn = CAMERA_render(scene->camera, scene->locale) != 0;
    return DDUnlock() && DDFlip() && drawn;
}
}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? atoi(argv[1]) : 600;
    if (frames < 1) frames = 1;
    Out = fopen("zxbench_frame.txt", "w");
    OpenDebugLog("zintrix.log");
    std::string error;
    if (!SceneEnterData(std::filesystem::absolute("zxbench.data").string(), &error)) {
        fprintf(stderr, "zxbench_frame: %s\n", error.c_str());
        return 1;
    }
    Scene scene;
    if (!SceneBuild(&scene, "standard", nullptr) || !SceneRender(&scene)) {
        fprintf(stderr, "zxbench_frame: standard scene: %s\n", scene.error.c_str());
        SceneDestroy(&scene);
        return 1;
    }
    uint8_t* ownPixels = scene.window->pixels;
    bool ok = true;
    const double renderFps =
        BestFps(frames, [&](int) { return CAMERA_render(scene.camera, scene.locale) != 0; }, &ok);

    HWND hwnd = DisplayWindowCreate(GetModuleHandleA(nullptr), "ZxBenchFrame", "Zintrix frame benchmark");
    if (!hwnd || !DDInit(hwnd)) {
        fprintf(stderr, "zxbench_frame: the display could not start (see zintrix.log)\n");
        if (hwnd) DestroyWindow(hwnd);
        SceneDestroy(&scene);
        return 1;
    }
    // Both loops in turn, twice, so that neither always runs first.
    double bare = 0, cleared = 0, game = 0;
    for (int round = 0; round < 2 && ok; ++round) {
        double b = BestFps(frames, BareFrame, &ok);
        double c = ok ? BestFps(frames, ClearedBareFrame, &ok) : 0;
        double g = ok ? BestFps(frames, [&](int) { return SceneFrame(&scene); }, &ok) : 0;
        if (b > bare) bare = b;
        if (c > cleared) cleared = c;
        if (g > game) game = g;
    }
    scene.window->pixels = ownPixels;
    scene.window->pixelCopy = ownPixels;
    scene.window->widthMinus1 = SCENE_WIDTH - 1;
    SceneDestroy(&scene);
    // The game's frame of a zxview moment (play under way, ball ahead) in the
    // full layout with the heads-up display, the bare loop again beside it.
    // No tick is due on the view's standing clock: only the picture is
    // timed, as the game draws it.
    double hudBare = 0, hud = 0;
    const std::string gameData = (std::filesystem::current_path() / "game").string();
    bool match = ok && WriteDataSet(gameData.c_str()) && WriteMatchFiles(gameData) &&
                 ViewOpenMatch("zxbench_frame", gameData.c_str(), "ice.fld", "Racer.skt");
    if (match) {
        View view = {{PHASE_CHASE, VIEW_SHOOT_FROM_Y, VIEW_CHARGE_TICKS, 0}, 0, 0};
        for (int i = 0; i < 90; ++i) PlayTick(&view);
        SetViewLayout(0, 1, 0);
        for (int round = 0; round < 2 && ok; ++round) {
            double b = BestFps(frames, BareFrame, &ok);
            double h = ok ? BestFps(frames, [](int) { return ::GameFrame() == 1; }, &ok) : 0;
            if (b > hudBare) hudBare = b;
            if (h > hud) hud = h;
        }
        ViewCloseMatch();
    } else if (ok) {
        fprintf(stderr, "zxbench_frame: the game's match could not be made (see zintrix.log)\n");
    }
    DDRelease();
    DestroyWindow(hwnd);
    DisplayWindowPump();
    if (!ok) {
        fprintf(stderr, "zxbench_frame: a frame failed to lock, draw or flip (see zintrix.log)\n");
        return 2;
    }
    Print("camera draw alone (standard scene into memory): %.1f frames/s (%.0f ns/frame)\n", renderFps, 1e9 / renderFps);
    Print("bare DirectDraw loop 320x200x8 (lock, fill, unlock, flip): %.1f frames/s (%.0f ns/frame)\n", bare,
          1e9 / bare);
    Print("bare loop after DDClear (clear, lock, fill, unlock, flip): %.1f frames/s (%.0f ns/frame)\n", cleared,
          1e9 / cleared);
    Print("game frame (clear, lock, camera draw of the standard scene, unlock, flip): %.1f frames/s (%.0f ns/frame)\n",
          game, 1e9 / game);
    const double ratio = game / bare;
    Print(ratio >= TARGET_FRAME ? "ratio game frame / bare loop = %.2f (target >= %.1f, met)\n"
                                : "ratio game frame / bare loop = %.2f (target >= %.1f, missed)\n",
          ratio, TARGET_FRAME);
    Print("ratio game frame / bare loop after DDClear = %.2f (the clear's own cost left out)\n", game / cleared);
    if (!match) {
        if (Out) fclose(Out);
        CloseDebugLog();
        return 3;
    }
    Print("bare DirectDraw loop beside the game frame: %.1f frames/s (%.0f ns/frame)\n", hudBare, 1e9 / hudBare);
    Print("game frame with the heads-up display (GameFrame of a zxview moment: clear, lock, game camera draw with "
          "cockpit and panels, unlock, flip): %.1f frames/s (%.0f ns/frame)\n",
          hud, 1e9 / hud);
    const double hudRatio = hud / hudBare;
    Print(hudRatio >= TARGET_FRAME ? "ratio game frame with heads-up display / bare loop = %.2f (target >= %.1f, met)\n"
                                   : "ratio game frame with heads-up display / bare loop = %.2f (target >= %.1f, missed)\n",
          hudRatio, TARGET_FRAME);
    if (Out) fclose(Out);
    CloseDebugLog();
    return 0;
}
