// The session's edges on Windows: message boxes, control texts, the machine
// checks, the match loop's pump, the main window and CD audio commands. The
// status window and the statistics dialog have their own modules.
#include <windows.h>
#include <mmsystem.h>

#include "match/game_edges.h"
#include "match/session.h"
#include "shell/game_messages.h"
#include "shell/udp_transport.h"

namespace {

int32_t Box(void* owner, const char* text, const char* title, uint32_t style)
{
    return MessageBoxA(static_cast<HWND>(owner), text, title, style);
}

void ControlText(void* dialog, int32_t id, const char* text) { SetDlgItemTextA(static_cast<HWND>(dialog), id, text); }

void Control(void* dialog, int32_t id, int32_t shown)
{
    if (HWND control = GetDlgItem(static_cast<HWND>(dialog), id)) ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
}

int32_t Joystick()
{
    JOYCAPSA caps;
    ZeroMemory(&caps, sizeof caps);
    static_assert(sizeof(JOYCAPSA) == 404, "joystick capability record");
    return joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps) == JOYERR_NOERROR ? 1 : 0;
}

uint32_t Timer(uint32_t* minimum)
{
    TIMECAPS caps;
    ZeroMemory(&caps, sizeof caps);
    const MMRESULT result = timeGetDevCaps(&caps, sizeof caps);
    *minimum = caps.wPeriodMin;
    static_assert(TIMERR_NOCANDO == TIMER_NO_CAN_DO, "timer error code");
    return result;
}

void SleepMs() { Sleep(1); }

// Gets, translates and dispatches queued messages of the range; 1 at the
// quit message, which is posted again for the program's own loop.
int32_t Serve(UINT first, UINT last)
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, first, last, PM_NOREMOVE)) {
        if (!GetMessageA(&msg, nullptr, first, last)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return 1;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

int32_t Pump()
{
    // The socket's read notifications first.
    if (Serve(WM_NETMESSAGE, WM_NETMESSAGE)) return 1;
    return Serve(0, 0);
}

void Hold(int32_t hold)
{
    HWND window = static_cast<HWND>(MainWindow);
    if (hold) {
        // The set-up dialog that runs the game keeps its owner disabled; the
        // match's keys and mouse reach it only enabled and focused.
        EnableWindow(window, TRUE);
        ShowWindow(window, SW_SHOWMAXIMIZED);
        SetForegroundWindow(window);
        SetFocus(window);
        SetCapture(window);
    } else {
        ShowWindow(window, SW_RESTORE);
        ReleaseCapture();
    }
}

uint32_t Mci(const char* command, char* reply, uint32_t replyBytes)
{
    if (replyBytes) reply[0] = '\0';
    const MCIERROR result = mciSendStringA(command, reply, replyBytes, nullptr);
    if (replyBytes) reply[replyBytes - 1] = '\0';
    return result;
}

void Screen(int32_t* width, int32_t* height)
{
    *width = GetSystemMetrics(SM_CXSCREEN);
    *height = GetSystemMetrics(SM_CYSCREEN);
}

void Route(void* window) { SocketSetAsyncMessage(window, WM_NETMESSAGE, FD_READ); }

int32_t Datagram(uint8_t* buffer, uint32_t bytes)
{
    if (SocketCheckReceive() <= 0) return 0;
    NetAddress from;
    uint32_t received = 0;
    if (SocketReceive(&from, buffer, bytes, &received) == 0) return 0;
    return static_cast<int32_t>(received);
}

}  // namespace

int32_t (*GameMessageBox)(void*, const char*, const char*, uint32_t) = Box;
void (*SetControlText)(void*, int32_t, const char*) = ControlText;
void (*ShowControl)(void*, int32_t, int32_t) = Control;
int32_t (*JoystickPresent)() = Joystick;
uint32_t (*TimerCapabilities)(uint32_t*) = Timer;
void (*SleepOneMs)() = SleepMs;
int32_t (*PumpMatchMessages)() = Pump;
void (*HoldMainWindow)(int32_t) = Hold;
uint32_t (*SendMciString)(const char*, char*, uint32_t) = Mci;
void (*ScreenSize)(int32_t*, int32_t*) = Screen;
void (*RouteSocketEvents)(void*) = Route;
int32_t (*ReadSocketDatagram)(uint8_t*, uint32_t) = Datagram;
