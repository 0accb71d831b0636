// zxprobe: reads and drives the visible dialogs of the programs running in
// the same Wine session, for the end-to-end tests.
//   zxprobe list          every visible dialog: "dialog <title>", its
//                         screen rectangle "rect <left> <top> <right>
//                         <bottom>", then one line per control:
//                         "<id> <visible 0/1> <text>"
//   zxprobe show TITLE    the visible window titled TITLE (a dialog or a
//                         top-level window): "client <x> <y> <width>
//                         <height>" (its client area on the screen), then
//                         one line per control:
//                         "<id> <class> vis=<0/1> en=<0/1> chk=<0/1/2>
//                         sel=<index> rect=<l>,<t>,<r>,<b> text=<text>"
//                         (rect on the screen), list and combo boxes
//                         followed by one line per entry "  item <i> <text>"
//   zxprobe click ID      a press of button ID in the visible dialog that
//                         has it (posted, so the probe never waits on it)
//   zxprobe mirror ID     the same press as a peer's mirrored command
//   zxprobe select TITLE ID INDEX
//                         selects entry INDEX of list or combo box ID of
//                         window TITLE and tells the dialog, as a click
//                         does (the selection change is posted)
// Exit codes: 0 done, 1 no such window or control, 2 bad arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool IsDialog(HWND window)
{
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    return strcmp(name, "#32770") == 0 && IsWindowVisible(window);
}

BOOL CALLBACK ListControl(HWND control, LPARAM)
{
    char text[256] = "";
    GetWindowTextA(control, text, sizeof text);
    printf("%d %d %s\n", GetDlgCtrlID(control), IsWindowVisible(control) ? 1 : 0, text);
    return TRUE;
}

BOOL CALLBACK ListDialog(HWND window, LPARAM)
{
    if (!IsDialog(window)) return TRUE;
    char title[256] = "";
    GetWindowTextA(window, title, sizeof title);
    RECT r;
    GetWindowRect(window, &r);
    printf("dialog %s\n", title);
    printf("rect %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    EnumChildWindows(window, ListControl, 0);
    return TRUE;
}

struct Press {
    int id;
    bool mirrored;
    bool done;
};

BOOL CALLBACK PressIn(HWND window, LPARAM parameter)
{
    Press* press = reinterpret_cast<Press*>(parameter);
    if (!IsDialog(window)) return TRUE;
    HWND control = GetDlgItem(window, press->id);
    if (!control) return TRUE;
    if (press->mirrored)
        PostMessageA(window, WM_USER, static_cast<WPARAM>(press->id), 0);
    else
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(press->id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
    press->done = true;
    return FALSE;
}

struct Find {
    const char* title;
    HWND found;
};

BOOL CALLBACK FindTitled(HWND window, LPARAM parameter)
{
    Find* find = reinterpret_cast<Find*>(parameter);
    char title[256] = "";
    GetWindowTextA(window, title, sizeof title);
    if (IsWindowVisible(window) && !strcmp(title, find->title)) {
        find->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND Titled(const char* title)
{
    Find find = {title, nullptr};
    EnumWindows(FindTitled, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

// Kind of list a control is: 1 list box, 2 combo box, 0 neither.
int ListKind(HWND control)
{
    char name[32] = "";
    GetClassNameA(control, name, sizeof name);
    if (!_stricmp(name, "ListBox")) return 1;
    if (!_stricmp(name, "ComboBox")) return 2;
    return 0;
}

BOOL CALLBACK ShowControl(HWND control, LPARAM)
{
    char name[32] = "", text[512] = "";
    GetClassNameA(control, name, sizeof name);
    // The control's own text (an edit keeps it apart from the window's
    // caption, which GetWindowText reads for another process's window).
    wchar_t wide[256] = L"";
    SendMessageW(control, WM_GETTEXT, 256, LPARAM(wide));
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    const int kind = ListKind(control);
    const UINT count = kind == 1 ? LB_GETCOUNT : CB_GETCOUNT;
    const UINT current = kind == 1 ? LB_GETCURSEL : CB_GETCURSEL;
    const UINT length = kind == 1 ? LB_GETTEXTLEN : CB_GETLBTEXTLEN;
    const UINT item = kind == 1 ? LB_GETTEXT : CB_GETLBTEXT;
    long check = 0, sel = -1;
    if (!_stricmp(name, "Button")) check = long(SendMessageA(control, BM_GETCHECK, 0, 0));
    if (kind) sel = long(SendMessageA(control, current, 0, 0));
    RECT r;
    GetWindowRect(control, &r);
    printf("%d %s vis=%d en=%d chk=%ld sel=%ld rect=%ld,%ld,%ld,%ld text=%s\n", GetDlgCtrlID(control), name,
           IsWindowVisible(control) ? 1 : 0, IsWindowEnabled(control) ? 1 : 0, check, sel, r.left, r.top, r.right,
           r.bottom, text);
    if (kind) {
        const LRESULT n = SendMessageA(control, count, 0, 0);
        // Wide: Wine hands another process's list texts over as wide strings.
        for (LRESULT i = 0; i < n; ++i) {
            wchar_t wide[256] = L"";
            char entry[512] = "";
            const LRESULT len = SendMessageW(control, length, WPARAM(i), 0);
            if (len >= 0 && len < 256) SendMessageW(control, item, WPARAM(i), LPARAM(wide));
            WideCharToMultiByte(CP_ACP, 0, wide, -1, entry, sizeof entry, nullptr, nullptr);
            printf("  item %ld %s\n", long(i), entry);
        }
    }
    return TRUE;
}

int Select(const char* title, int id, int index)
{
    HWND window = Titled(title);
    HWND control = window ? GetDlgItem(window, id) : nullptr;
    if (!control) return 1;
    const int kind = ListKind(control);
    if (!kind) return 1;
    SendMessageA(control, kind == 1 ? LB_SETCURSEL : CB_SETCURSEL, WPARAM(index), 0);
    const WORD change = kind == 1 ? LBN_SELCHANGE : CBN_SELCHANGE;
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, change), reinterpret_cast<LPARAM>(control));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && !strcmp(argv[1], "list")) {
        EnumWindows(ListDialog, 0);
        fflush(stdout);
        return 0;
    }
    if (argc == 3 && !strcmp(argv[1], "show")) {
        HWND window = Titled(argv[2]);
        if (!window) return 1;
        RECT client;
        GetClientRect(window, &client);
        POINT origin = {0, 0};
        ClientToScreen(window, &origin);
        printf("client %ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
        EnumChildWindows(window, ShowControl, 0);
        fflush(stdout);
        return 0;
    }
    if (argc == 3 && (!strcmp(argv[1], "click") || !strcmp(argv[1], "mirror"))) {
        Press press = {atoi(argv[2]), strcmp(argv[1], "mirror") == 0, false};
        EnumWindows(PressIn, reinterpret_cast<LPARAM>(&press));
        return press.done ? 0 : 1;
    }
    if (argc == 5 && !strcmp(argv[1], "select")) return Select(argv[2], atoi(argv[3]), atoi(argv[4]));
    fprintf(stderr, "usage: zxprobe list | show TITLE | click ID | mirror ID | select TITLE ID INDEX\n");
    return 2;
}
