// The session's edges on a machine without windows (the host tree): no
// status window or dialogs, boxes answered with OK, a fast timer and no
// joystick, a pump with nothing queued, CD commands that fail, a 320x200
// screen, no UDP socket. Tests replace what they script.
#include "match/game_edges.h"

#include <thread>

namespace {

int32_t NoBox(void*, const char*, const char*, uint32_t) { return BOX_ANSWER_OK; }
void* NoStatusWindow(void*, const char*) { return nullptr; }
void NoText(void*, const char*) {}
void NoWindow(void*) {}
void NoControlText(void*, int32_t, const char*) {}
void NoControl(void*, int32_t, int32_t) {}
void NoDialog(void*, void*, GameSettings*) {}
int32_t NoJoystick() { return 0; }
uint32_t FastTimer(uint32_t* minimum)
{
    *minimum = 1;
    return 0;
}
void SleepMs() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
int32_t NothingQueued() { return 0; }
void NoHold(int32_t) {}
uint32_t NoCd(const char*, char* reply, uint32_t replyBytes)
{
    if (replyBytes) reply[0] = '\0';
    return 1;
}
void NoSocketRoute(void*) {}
int32_t NoDatagram(uint8_t*, uint32_t) { return 0; }
void ModeSize(int32_t* width, int32_t* height)
{
    *width = 320;
    *height = 200;
}

}  // namespace

int32_t (*GameMessageBox)(void*, const char*, const char*, uint32_t) = NoBox;
void* (*ShowStartingDialog)(void*, const char*) = NoStatusWindow;
void (*SetStartingText)(void*, const char*) = NoText;
void (*DestroyStatusWindow)(void*) = NoWindow;
void (*SetControlText)(void*, int32_t, const char*) = NoControlText;
void (*ShowControl)(void*, int32_t, int32_t) = NoControl;
void (*RunStatsDialog)(void*, void*, GameSettings*) = NoDialog;
int32_t (*JoystickPresent)() = NoJoystick;
uint32_t (*TimerCapabilities)(uint32_t*) = FastTimer;
void (*SleepOneMs)() = SleepMs;
int32_t (*PumpMatchMessages)() = NothingQueued;
void (*HoldMainWindow)(int32_t) = NoHold;
uint32_t (*SendMciString)(const char*, char*, uint32_t) = NoCd;
void (*ScreenSize)(int32_t*, int32_t*) = ModeSize;
void (*RouteSocketEvents)(void*) = NoSocketRoute;
int32_t (*ReadSocketDatagram)(uint8_t*, uint32_t) = NoDatagram;
