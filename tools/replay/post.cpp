// zxreplaypost: drives the windows of a program in the same Wine session.
//   zxreplaypost menu TITLE ID     posts the menu choice ID to the top-level
//                                  window TITLE
//   zxreplaypost size TITLE W H    gives the window a client area of W x H
//                                  and moves it to the bottom left corner of
//                                  the work area (clear of a dialog at the top)
//   zxreplaypost client TITLE      prints "client X Y W H" (on the screen)
// (A menu's states cannot be read from another process under Wine; zxreplay
// logs them itself.) Exit codes: 0 done, 1 no such window, 2 bad arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Usage() {
    fprintf(stderr, "usage: zxreplaypost menu TITLE ID | size TITLE W H | client TITLE\n");
    return 2;
}

bool Number(const char* text, long* value) {
    char* end = nullptr;
    *value = strtol(text, &end, 10);
    return end && end != text && !*end && *value >= 0 && *value <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const char* verb = argv[1];
    HWND window = FindWindowA(nullptr, argv[2]);
    if (!window) {
        fprintf(stderr, "zxreplaypost: no window '%s'\n", argv[2]);
        return 1;
    }
    long a = 0, b = 0;
    if (strcmp(verb, "menu") == 0 && argc == 4 && Number(argv[3], &a)) {
        return PostMessageA(window, WM_COMMAND, WPARAM(a), 0) ? 0 : 1;
    }
    if (strcmp(verb, "size") == 0 && argc == 5 && Number(argv[3], &a) && Number(argv[4], &b)) {
        RECT r = {0, 0, LONG(a), LONG(b)};
        AdjustWindowRect(&r, DWORD(GetWindowLongA(window, GWL_STYLE)), GetMenu(window) != nullptr);
        RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        const LONG height = r.bottom - r.top, top = work.bottom - height < work.top ? work.top : work.bottom - height;
        return SetWindowPos(window, nullptr, work.left, top, r.right - r.left, height, SWP_NOZORDER | SWP_NOACTIVATE)
                   ? 0
                   : 1;
    }
    if (strcmp(verb, "client") == 0 && argc == 3) {
        RECT r;
        POINT origin = {0, 0};
        if (!GetClientRect(window, &r) || !ClientToScreen(window, &origin)) return 1;
        printf("client %ld %ld %ld %ld\n", origin.x, origin.y, r.right - r.left, r.bottom - r.top);
        return 0;
    }
    return Usage();
}
