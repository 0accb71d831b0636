// zxreplaypost: drives the windows of a program in the same Wine session.
//   zxreplaypost menu TITLE ID     posts the menu choice ID to the top-level
//                                  window TITLE
//   zxreplaypost state TITLE ID    prints "ID en=<0/1> chk=<0/1>" for item ID
//                                  of that window's menu
//   zxreplaypost size TITLE W H    gives the window a client area of W x H
//                                  and moves it to the top left corner
//   zxreplaypost client TITLE      prints "client X Y W H" (on the screen)
// Exit codes: 0 done, 1 no such window or item, 2 bad arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Usage() {
    fprintf(stderr, "usage: zxreplaypost menu|state TITLE ID | size TITLE W H | client TITLE\n");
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
    if (strcmp(verb, "state") == 0 && argc == 4 && Number(argv[3], &a)) {
        HMENU menu = GetMenu(window);
        const UINT state = menu ? GetMenuState(menu, UINT(a), MF_BYCOMMAND) : UINT(-1);
        if (state == UINT(-1)) return 1;
        printf("%ld en=%d chk=%d\n", a, (state & (MF_GRAYED | MF_DISABLED)) ? 0 : 1, (state & MF_CHECKED) ? 1 : 0);
        return 0;
    }
    if (strcmp(verb, "size") == 0 && argc == 5 && Number(argv[3], &a) && Number(argv[4], &b)) {
        RECT r = {0, 0, LONG(a), LONG(b)};
        AdjustWindowRect(&r, DWORD(GetWindowLongA(window, GWL_STYLE)), GetMenu(window) != nullptr);
        return SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE)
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
