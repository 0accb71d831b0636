// A small Windows program for the end-to-end harness: it switches to the
// 320x200x8 display, draws sixteen vertical bands of known palette colours
// for a number of frames, then releases the display and exits. The exit code
// and the debug log tell the harness what happened:
//   0 the frames were shown, 1 the display could not start, 2 a frame failed.
// Usage: ddcheck [frames]
//        ddcheck box   shows an "ERROR" message box and exits with 3 once it
//                      is answered (the harness must answer it).
#include <windows.h>

#include <cstdlib>

#include "engine/display.h"
#include "engine/log.h"
#include "engine/palette.h"
#include "engine/pspace.h"
#include "engine/window.h"

namespace {

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// Band b is drawn with palette index 16 * b + 8; its colour is a spread of
// hues that the screenshot check can recognise.
void FillPalette(PALETTE* pal) {
    for (int i = 0; i < 256; ++i) {
        const int b = i >> 4;
        pal->colour[i] = Rgb555((b & 1) ? 31 : b, (b & 2) ? 31 : 2 * b, (b & 4) ? 31 : 31 - 2 * b);
        pal->used[i] = 1;
    }
}

void DrawBands(Window* screen) {
    for (int y = 0; y < 200; ++y) {
        uint8_t* row = screen->pixels + y * (screen->widthMinus1 + 1);
        for (int x = 0; x < 320; ++x) row[x] = static_cast<uint8_t>(16 * (x / 20) + 8);
    }
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int) {
    if (cmdLine && lstrcmpA(cmdLine, "box") == 0) {
        MessageBoxA(nullptr, "The harness answers this box.", "ERROR", MB_OK | MB_ICONERROR);
        return 3;
    }
    int frames = 120;
    if (cmdLine && *cmdLine) frames = std::atoi(cmdLine);
    if (frames < 1) frames = 1;

    OpenDebugLog("zintrix.log");
    LogMessage("ddcheck: starting, %d frames\n", frames);

    ThePspace = PSPACE_construct(100, 200);
    PALETTE* pal = ThePspace ? PALETTE_construct(ThePspace) : nullptr;
    if (!pal) {
        LogMessage("ddcheck: out of memory\n");
        return 1;
    }
    FillPalette(pal);
    PSPACE_set_palette(ThePspace, pal);

    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "ZxDisplayCheck";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(WS_EX_TOPMOST, "ZxDisplayCheck", "Display check", WS_POPUP | WS_VISIBLE, 0, 0,
                                320, 200, nullptr, nullptr, instance, nullptr);
    if (!hwnd || !DDInit(hwnd)) {
        LogMessage("ddcheck: the display could not start\n");
        if (hwnd) DestroyWindow(hwnd);
        PSPACE_destroy(ThePspace);
        CloseDebugLog();
        return 1;
    }
    LogMessage("ddcheck: display running\n");
    // A palette was made by DDInit; asking again keeps it.
    LogMessage("ddcheck: second palette %d\n", DDSetPalette());

    int result = 0;
    Window screen = {};
    for (int f = 0; f < frames && result == 0; ++f) {
        PumpMessages();
        DDClear(0);
        if (!DDLock(&screen)) {
            result = 2;  // nothing draws through a failed lock
            break;
        }
        DrawBands(&screen);
        if (!DDUnlock() || !DDFlip()) result = 2;
        Sleep(16);
    }
    LogMessage("ddcheck: pitch %d\n", static_cast<int>(screen.widthMinus1 + 1));
    LogMessage(result == 0 ? "ddcheck: frames shown\n" : "ddcheck: a frame failed\n");
    DDRelease();
    DDRelease();  // a second release does nothing
    DestroyWindow(hwnd);
    PumpMessages();
    PSPACE_destroy(ThePspace);
    ThePspace = nullptr;
    LogMessage("ddcheck: done\n");
    CloseDebugLog();
    return result;
}
