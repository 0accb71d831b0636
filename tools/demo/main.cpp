// zxdemo [FRAMES]: shows the standard scene through the full-screen display,
// swaying the camera a little each frame, then releases the display and
// exits. The renderer draws straight into the locked back buffer, as the
// game's frame does. The scene's models and palette are written first into
// the folder "zxdemo.data" beside the working folder's contents.
// Exit codes: 0 shown, 1 the scene or the display could not start, 2 a
// frame failed to lock, draw or flip.
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/display.h"
#include "engine/log.h"
#include "engine/window.h"
#include "tools/scene/display_window.h"
#include "tools/scene/scene.h"

namespace {

// The camera sways between 15 degrees either side of the standard view,
// an eighth of a degree per frame, so the scene stays in sight.
constexpr int32_t kTurnPerFrame = 0x2000;
constexpr int32_t kSwayLimit = 15 << 16;

// Renders the frames; the scene's Window is pointed at the back buffer by
// each lock and back at its own pixels afterwards.
int ShowFrames(Scene* scene, int frames) {
    const ScenePose standard = SceneDefaultPose("standard");
    ScenePose pose = standard;
    int32_t sway = 0, step = kTurnPerFrame;
    uint8_t* ownPixels = scene->window->pixels;
    int result = 0;
    for (int f = 0; f < frames && result == 0; ++f) {
        DisplayWindowPump();
        DDClear(0);
        if (!DDLock(scene->window)) {
            result = 2;  // nothing draws through a failed lock
            break;
        }
        if (sway + step > kSwayLimit || sway + step < -kSwayLimit) step = -step;
        sway += step;
        pose.heading = standard.heading + sway;
        ScenePlaceCamera(scene, pose);
        const bool drawn = SceneRender(scene);
        const bool shown = DDUnlock() && DDFlip();
        if (!drawn) LogMessage("zxdemo: render failed: %s\n", scene->error.c_str());
        if (!drawn || !shown) result = 2;
        if (f == 0) LogMessage("zxdemo: first frame shown, pitch %d\n", static_cast<int>(scene->window->widthMinus1 + 1));
        Sleep(16);
    }
    scene->window->pixels = ownPixels;
    scene->window->pixelCopy = ownPixels;
    scene->window->widthMinus1 = SCENE_WIDTH - 1;
    return result;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int) {
    int frames = 300;
    if (cmdLine && *cmdLine) frames = std::atoi(cmdLine);
    if (frames < 1) frames = 1;

    OpenDebugLog("zintrix.log");
    LogMessage("zxdemo: %d frames\n", frames);

    std::string error;
    if (!SceneEnterData(std::filesystem::absolute("zxdemo.data").string(), &error)) {
        LogMessage("zxdemo: cannot write the scene data: %s\n", error.c_str());
        CloseDebugLog();
        return 1;
    }
    Scene scene;
    if (!SceneBuild(&scene, "standard", nullptr)) {
        LogMessage("zxdemo: the scene could not be built: %s\n", scene.error.c_str());
        SceneDestroy(&scene);
        CloseDebugLog();
        return 1;
    }

    HWND hwnd = DisplayWindowCreate(instance, "ZxDemo", "Zintrix display demo");
    if (!hwnd || !DDInit(hwnd)) {
        LogMessage("zxdemo: the display could not start\n");
        if (hwnd) DestroyWindow(hwnd);
        SceneDestroy(&scene);
        CloseDebugLog();
        return 1;
    }
    LogMessage("zxdemo: display running\n");
    const int result = ShowFrames(&scene, frames);
    LogMessage(result == 0 ? "zxdemo: frames shown\n" : "zxdemo: a frame failed\n");
    DDRelease();
    DestroyWindow(hwnd);
    DisplayWindowPump();
    SceneDestroy(&scene);
    LogMessage("zxdemo: done\n");
    CloseDebugLog();
    return result;
}
