// The game program: WinMain, the main window and the push-to-talk hook.
#include "shell/main_window.h"

#include <commctrl.h>
#include <mmsystem.h>
#include <vfw.h>
#include <mciavi.h>

#include "engine/log.h"
#include "match/game_edges.h"
#include "match/game_sounds.h"
#include "match/keyboard.h"
#include "shell/game_messages.h"
#include "match/session.h"
#include "match/skate_links.h"
#include "shell/dib_gdi.h"
#include "shell/menu_dialogs.h"
#include "shell/menu_ids.h"
#include "shell/lobby.h"
#include "shell/net_delay.h"
#include "shell/voice.h"
#include "shell/program_links.h"
#include "shell/settings.h"
#include "shell/setup_dialog.h"
#include "shell/setup_ids.h"
#include "shell/udp_transport.h"

HWND MenuButtons[MENU_BUTTONS] = {};
HWND IntroVideo = nullptr;
bool PlayerRegistered = false;

static const char kClassName[] = "WinZintrix";
static const char kTitleFile[] = "zintword.bmp";
static const char kIntroFile[] = "avi\\zintw2.avi";
static HHOOK KeyHook = nullptr;
static HACCEL Accelerators = nullptr;
// Shared by the three reports of the intro's end, a notify, the timer and a failed start, through
// IntroEnds. It has to outlive the single message, because more than one of them can arrive.
static bool IntroEnded = false;

enum : UINT_PTR { INTRO_TIMER = 1 };
// Posted to the main window when the intro cannot be shown at all.
enum : UINT { WM_INTRO_FAILED = WM_APP + 1 };

static HWND MainHwnd() { return static_cast<HWND>(MainWindow); }

ATOM RegisterMainClass(HINSTANCE instance)
{
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kClassName;
    return RegisterClassA(&wc);
}

void CentreWindow(HWND window, HWND reference, BOOL repaint)
{
    RECT own, ref;
    GetWindowRect(window, &own);
    if (reference) {
        GetWindowRect(reference, &ref);
    } else {
        ref.left = 0;
        ref.top = 0;
        ref.right = GetSystemMetrics(SM_CXSCREEN);
        ref.bottom = GetSystemMetrics(SM_CYSCREEN);
    }
    const int width = own.right - own.left, height = own.bottom - own.top;
    // A 640 x 400 window on a 1024 x 768 screen goes to x = 192, y = 184.
    int x = (ref.left + ref.right - width) / 2, y = (ref.top + ref.bottom - height) / 2;
    // A child is placed in its parent's client coordinates.
    HWND parent = (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr;
    if (parent) {
        POINT p = {x, y};
        ScreenToClient(parent, &p);
        x = p.x;
        y = p.y;
    }
    MoveWindow(window, x, y, width, height, repaint);
}

// The intro ends once, however it ends: the video window goes so that the
// title shows, then after a pause the player registers; cancelling quits.
static void EndIntro(HWND window)
{
    // Killed first, because a timer repeats and the message loop of the registration dialog below
    // would deliver it again.
    KillTimer(window, INTRO_TIMER);
    if (IntroVideo) {
        MCIWndDestroy(IntroVideo);
        IntroVideo = nullptr;
    }
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
    // Drawn directly, because Sleep blocks this thread and no WM_PAINT can be handled until it is
    // over.
    HDC dc = GetDC(window);
    DrawBitmapFile(dc, kTitleFile, 20, 0);
    ReleaseDC(window, dc);
    Sleep(2000);
    const INT_PTR answer = DialogBoxParamA(static_cast<HINSTANCE>(AppInstance), MAKEINTRESOURCEA(IDD_REGISTER), window,
                                           RegisterDialogProc, LPARAM(&LocalPlayerRecord));
    // Cancelling gives 0 and a dialog that could not be shown gives -1; only the second is logged,
    // and both end the program through the message loop.
    if (answer == 1) {
        PlayerRegistered = true;
    } else {
        if (answer < 0) LogMessage("The registration dialog could not be shown\n");
        PostQuitMessage(0);
    }
    NetLogMessage("Player: %s\n", LocalPlayerRecord.displayName);
}

// Opens the video in the MCI window and plays it with its end notified to
// the main window; a timer of its length plus 5 s stands in for a notify
// that never comes. False when the window, the open or the play failed.
static bool StartIntro(HWND window)
{
    if (!IntroVideo) return false;
    const UINT device = MCIWndGetDeviceID(IntroVideo);
    if (!device) return false;
    // Switches the device to milliseconds, so it must come before the length is read for the
    // timeout.
    MCIWndUseTime(IntroVideo);
    const LONG length = MCIWndGetLength(IntroVideo);
    MCI_PLAY_PARMS play = {};
    // MCI_NOTIFY sends MM_MCINOTIFY to this window, where MainWindowProc picks it up.
    play.dwCallback = DWORD_PTR(window);
    if (mciSendCommandA(device, MCI_PLAY, MCI_NOTIFY, DWORD_PTR(&play)) != 0) return false;
    // An unknown or failed length is passed as 0.
    SetTimer(window, INTRO_TIMER, IntroTimeoutMs(length > 0 ? uint32_t(length) : 0), nullptr);
    return true;
}

// Only a missing main window makes this fail. Without the video the program goes on, by way of
// WM_INTRO_FAILED, to the title and the registration.
BOOL CreateMainWindow(HINSTANCE instance, int show)
{
    AppInstance = instance;
    HWND window = CreateWindowA(kClassName, "Zintrix for Win95", WS_POPUP | WS_CLIPCHILDREN | WS_DLGFRAME, 0, 0, 640,
                                400, nullptr, nullptr, instance, nullptr);
    if (!window) return FALSE;
    // Stored here because WinMain afterwards hands it to LoadGameSounds, and the message loop and
    // the record hook use it as well.
    MainWindow = window;
    CentreWindow(window, nullptr, FALSE);
    // Buttons 110 wide, 150 apart, leave gaps of 40; the last ends at 600, so 40 of the 640 remain
    // on the right as on the left.
    static const int xs[MENU_BUTTONS] = {40, 190, 340, 490};
    for (int i = 0; i < MENU_BUTTONS; ++i)
        MenuButtons[i] = CreateWindowA("BUTTON", MenuButtonCaptions[i], WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, xs[i],
                                       310, 110, 40, window, nullptr, instance, nullptr);
    SetFocus(MenuButtons[MENU_SINGLE]);
    IntroVideo = MCIWndCreateA(window, instance, WS_CHILD | MCIWNDF_NOPLAYBAR | MCIWNDF_NOMENU | MCIWNDF_NOERRORDLG,
                               kIntroFile);
    if (IntroVideo) {
        CentreWindow(IntroVideo, window, FALSE);
        ShowWindow(IntroVideo, SW_SHOW);
    }
    ShowWindow(window, show);
    UpdateWindow(window);
    SetFocus(MenuButtons[MENU_SINGLE]);
    if (!StartIntro(window)) {
        LogMessage("The intro video could not be played\n");
        // Posted, not called: EndIntro sleeps and runs a modal dialog, and this way it does so
        // from the message loop, after WinMain has loaded the sounds and set the hook.
        PostMessageA(window, WM_INTRO_FAILED, 0, 0);
    }
    InputType = ReadInputType();
    return TRUE;
}

// Gives -1 for a control that is not a menu button. The null test matters because menu and
// accelerator commands carry no control, and a null would match an entry whose window was not
// made.
static int ButtonOf(HWND control)
{
    for (int i = 0; i < MENU_BUTTONS; ++i)
        if (control && MenuButtons[i] == control) return i;
    return -1;
}

static void DrawButton(const DRAWITEMSTRUCT* item)
{
    // ODS_SELECTED means the button is held down and picks its other picture. An empty name draws
    // nothing.
    const std::string file = MenuButtonBitmap(ButtonOf(item->hwndItem), (item->itemState & ODS_SELECTED) != 0);
    if (!file.empty()) DrawBitmapFile(item->hDC, file.c_str(), 0, 0);
}

static void NetworkGameSequence(HWND window)
{
    LogLevelMessage(256, "NetGameButtonClicked\n");
    // NetworkGame stays set through the delay measurement and the modal set-up dialog. It is
    // cleared at the end on both paths, since RecordKeyHook reads it for every key.
    NetworkGame = RunLobbyDialog(AppInstance, window);
    if (NetworkGame) {
        LogLevelMessage(256, "NetGameStarted\n");
        FindNetworkDelay(window);
        NetLogMessage("Starting Game\n");
        RunGameSetup(window);
    }
    NetworkGame = 0;
}

static void Command(HWND window, WPARAM wParam, LPARAM lParam)
{
    const int button = ButtonOf(reinterpret_cast<HWND>(lParam));
    switch (MenuCommandAction(HIWORD(wParam), LOWORD(wParam), button, PlayerRegistered)) {
    case MENU_OPEN_SINGLE_GAME:
        RunGameSetup(window);
        break;
    case MENU_OPEN_NETWORK_GAME:
        NetworkGameSequence(window);
        break;
    case MENU_OPEN_CONTROLS:
        DialogBoxParamA(static_cast<HINSTANCE>(AppInstance), MAKEINTRESOURCEA(IDD_CONTROLS), window, ControlsDialogProc,
                        0);
        break;
    case MENU_DO_QUIT:
        DestroyWindow(window);
        break;
    case MENU_DO_NOTHING:
        break;
    }
}

static void NetMessage(LPARAM lParam)
{
    // The high word of lParam is the socket's error code; when it is set there is nothing to read.
    if (HIWORD(lParam) != 0) {
        LogMessage("Error in WM_NETMESSAGE %s\n", SocketErrorText(HIWORD(lParam)));
        return;
    }
    uint8_t datagram[512];
    NetAddress from = {};
    uint32_t received = 0;
    if (SocketReceive(&from, datagram, sizeof datagram, &received) && received > 0)
        HandleGameMessage(datagram, received, from.address);
}

// Returns 0 or TRUE for the messages it handles; those that break out of the switch get the
// default handling.
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        DrawBitmapFile(dc, kTitleFile, 20, 0);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ACTIVATEAPP:
        // wParam is nonzero when the program comes to the front and zero when it goes to the back.
        AppActive = wParam ? 1 : 0;
        return 0;
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // The same 110 x 40 as the buttons made in CreateMainWindow; change them together.
        measure->itemWidth = 110;
        measure->itemHeight = 40;
        return TRUE;
    }
    case WM_DRAWITEM:
        DrawButton(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Outside a game the keys go on to DefWindowProc. During one they stop here, system keys
        // included, so Alt combinations and F10 do not open a menu or close the window.
        if (!InGame) break;
        KeyDown(uint32_t(wParam), uint32_t(wParam), 0, 0);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (!InGame) break;
        KeyUp(uint32_t(wParam));
        return 0;
    case WM_MOUSEMOVE:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        SteerLocalShipByMouse(LOWORD(lParam), HIWORD(lParam), uint32_t(wParam));
        return 0;
    case WM_COMMAND:
        Command(window, wParam, lParam);
        return 0;
    case MM_MCINOTIFY:
        // The notify code in wParam goes to IntroEnds, and EndIntro runs only when that returns
        // true. The timer and WM_INTRO_FAILED pass through the same gate.
        if (IntroEnds(&IntroEnded, INTRO_NOTIFY, uint32_t(wParam))) EndIntro(window);
        return 0;
    case WM_TIMER:
        if (wParam == INTRO_TIMER) {
            if (IntroEnds(&IntroEnded, INTRO_TIMED_OUT, 0)) {
                LogMessage("The intro video sent no end: taken as aborted\n");
                EndIntro(window);
            }
            return 0;
        }
        break;
    case WM_INTRO_FAILED:
        if (IntroEnds(&IntroEnded, INTRO_FAILED, 0)) EndIntro(window);
        return 0;
    case MM_WIM_OPEN:
        LogMessage("MM_WIM_OPEN\n");
        VoiceOnOpen();
        return 0;
    case MM_WIM_CLOSE:
        LogMessage("MM_WIN_CLOSE\n");
        VoiceCompress();  // starts the sending when it made a message
        return 0;
    case MM_WIM_DATA:
        LogMessage("MM_WIM_DATA\n");
        // lParam points to the header of the recorded buffer that the wave input device has just
        // handed back.
        VoiceOnData(uintptr_t(window), reinterpret_cast<void*>(lParam));
        return 0;
    case WM_NETMESSAGE:
        NetMessage(lParam);
        return 0;
    case WM_DESTROY:
        // Queues WM_QUIT, which ends RunMessageLoop.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK RecordKeyHook(int code, WPARAM wParam, LPARAM lParam)
{
    const HookStep step = RecordKeyStep(code, uint32_t(wParam), uint32_t(lParam), NetworkGame);
    // Keys that are not for recording go on to the next hook in the chain, which other hooks rely
    // on.
    if (step == HOOK_NEXT) return CallNextHookEx(KeyHook, code, wParam, lParam);
    RunRecordKeyStep(step, uintptr_t(MainWindow));
    // Zero lets the key travel on to its window as well; a nonzero result would swallow it.
    return 0;
}

void RunGameSetup(HWND owner)
{
    // Modal: the call returns once the dialog has closed, so NetworkGameSequence can clear
    // NetworkGame right after it.
    DialogBoxParamA(static_cast<HINSTANCE>(AppInstance), MAKEINTRESOURCEA(IDD_GAME_SETUP), owner, SingleGameDialogProc, 0);
}

// Waits when nothing is queued; a message translated as an accelerator has
// been handled and is not dispatched again.
static int RunMessageLoop()
{
    MSG msg = {};
    for (;;) {
        // Only looks: the message stays queued for GetMessageA below, which therefore does not
        // block.
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            WaitMessage();
            continue;
        }
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        // GetMessageA returns 0 for WM_QUIT, whose wParam is the exit code, and -1 on an error,
        // which ends the loop with 0.
        if (got == 0) return int(msg.wParam);
        if (got < 0) return 0;
        if (Accelerators && MainWindow && TranslateAcceleratorA(MainHwnd(), Accelerators, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show)
{
    // Win32 passes a null previous instance, so the class is registered on every start. It must
    // exist before CreateMainWindow uses it.
    if (!previous && !RegisterMainClass(instance)) return 0;
    // The skate information dialog holds an animation control.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_ANIMATE_CLASS};
    InitCommonControlsEx(&controls);
    // Opened before the window is made, because CreateMainWindow may already write to the log.
    OpenDebugLog("zintrix.log");
    OpenNetLog("NetZX.log");
    if (!CreateMainWindow(instance, show)) {
        CloseNetLog();
        CloseDebugLog();
        return 0;
    }
    SoundOn = LoadGameSounds(MainWindow);
    Accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDA_MAIN));
    // Set for this thread only, so it needs no module handle. If it fails, KeyHook stays null and
    // the program runs without the record key.
    KeyHook = SetWindowsHookExA(WH_KEYBOARD, RecordKeyHook, nullptr, GetCurrentThreadId());
    const int code = RunMessageLoop();
    if (KeyHook) UnhookWindowsHookEx(KeyHook);
    FreeGameSounds();
    CloseNetLog();
    CloseDebugLog();
    return code;
}
