/*
 * Creates a borderless popup and drains the message queue without blocking, so a caller can draw
 * between calls. Dispatched messages come back to the window procedure here, which turns the
 * window's destruction into a quit message.
 */
#include "tools/scene/display_window.h"

namespace {
LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}
}  // namespace

HWND DisplayWindowCreate(HINSTANCE instance, const char* className, const char* title) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = className;
    // A second call with the same name fails here, but the class already registered still serves
    // CreateWindowExA.
    RegisterClassA(&wc);
    return CreateWindowExA(WS_EX_TOPMOST, className, title, WS_POPUP | WS_VISIBLE, 0, 0, 320, 200, nullptr, nullptr,
                           instance, nullptr);
}

void DisplayWindowPump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
