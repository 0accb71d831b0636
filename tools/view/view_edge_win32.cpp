// The Windows zxview display: a top-most window of the screen's size and the
// full-screen 320x200x8 mode; each shot stays shown for two and a half
// seconds while the window's messages are served.
#include <windows.h>

#include <cstdlib>

#include "engine/display.h"
#include "engine/log.h"
#include "tools/view/view_edge.h"

namespace {
HWND gWindow = nullptr;
const DWORD SHOT_HOLD_MS = 2500;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
}  // namespace

int ViewOpenDisplay() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "ZxView";
    RegisterClassA(&wc);
    gWindow = CreateWindowExA(WS_EX_TOPMOST, "ZxView", "Zintrix view", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200,
                              nullptr, nullptr, instance, nullptr);
    if (!gWindow) {
        LogMessage("zxview: no window (%lu)\n", static_cast<unsigned long>(GetLastError()));
        return 0;
    }
    PumpMessages();
    return DDInit(gWindow);
}

void ViewCloseDisplay() {
    DDRelease();
    if (gWindow) DestroyWindow(gWindow);
    gWindow = nullptr;
    PumpMessages();
}

void ViewSaveShot(const char*, const Window*) {}

void ViewHoldShot() {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < SHOT_HOLD_MS) {
        PumpMessages();
        Sleep(20);
    }
}

// A GUI program, as the game is: the display's cooperative level wants a
// window of a program of the Windows subsystem.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return ViewMain(__argc, __argv); }
