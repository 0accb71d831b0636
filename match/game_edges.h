// What the game session and the period reach of Windows: message boxes, the
// status window, the statistics dialog, the machine checks, the match loop's
// message pump, the main window's show and capture, CD audio commands and the
// screen size. Each is a function pointer: game_edges_win32.cpp points them
// at the platform (the Windows tree), game_edges_absent.cpp at a machine
// without windows (the host tree); a test points them at its own script.
#ifndef MATCH_GAME_EDGES_H
#define MATCH_GAME_EDGES_H

#include <cstdint>

struct GameSettings;

// The program's main window and instance (window and instance handles):
// null until the main window is made, which sets them.
extern void* MainWindow;
extern void* AppInstance;

// Message box buttons and answers, as the platform numbers them.
enum : uint32_t {
    BOX_OK = 0,
    BOX_OK_CANCEL = 1,
    BOX_ICON_ERROR = 0x10,
    BOX_ICON_EXCLAMATION = 0x30,
};
enum : int32_t {
    BOX_ANSWER_OK = 1,
    BOX_ANSWER_CANCEL = 2,
};

// owner null: a box without owner. Returns the answer.
extern int32_t (*GameMessageBox)(void* owner, const char* text, const char* title, uint32_t style);

// The status window (dialog 2801): opened modelessly over parent with text,
// shown and painted at once; null when it cannot be made.
extern void* (*ShowStartingDialog)(void* parent, const char* text);
// Sets its line of text; a null window does nothing.
extern void (*SetStartingText)(void* window, const char* text);
// Destroys it (the window's destruction clears StatusWindow); null does nothing.
extern void (*DestroyStatusWindow)(void* window);
// Destroys StatusWindow when there is one and clears it.
void CloseStatusWindow();

// A control of a dialog: its text, and shown (1) or hidden (0).
extern void (*SetControlText)(void* dialog, int32_t id, const char* text);
extern void (*ShowControl)(void* dialog, int32_t id, int32_t shown);

// Runs the statistics dialog (1700) modally over owner with the settings as
// its parameter; its buttons set GameState.
extern void (*RunStatsDialog)(void* instance, void* owner, GameSettings* settings);

// 1 when the joystick driver answers for joystick 0, else 0.
extern int32_t (*JoystickPresent)();
// The timer's capabilities: 0 with the minimum period in ms, or the
// platform's error (TIMER_NO_CAN_DO, 97, when it has none to give).
enum : uint32_t { TIMER_NO_CAN_DO = 97 };
extern uint32_t (*TimerCapabilities)(uint32_t* minimumPeriod);

// Gives the processor away for about one millisecond (waiting loops).
extern void (*SleepOneMs)();

// One pass of the match loop's pump: the socket's messages (1224) first,
// then every other one. Returns 1 when it met the quit message (posted again
// for the program's own loop), else 0.
extern int32_t (*PumpMatchMessages)();
// The main window maximised with the mouse captured (1), or restored with
// the capture released (0).
extern void (*HoldMainWindow)(int32_t hold);
// A CD audio command string; the reply (up to replyBytes, terminated) lands
// in reply. 0 on success, else the platform's error.
extern uint32_t (*SendMciString)(const char* command, char* reply, uint32_t replyBytes);
// Width and height of the screen in pixels as the system reports them now.
extern void (*ScreenSize)(int32_t* width, int32_t* height);

// The UDP socket's read events to window as message 1224.
extern void (*RouteSocketEvents)(void* window);
// One datagram waiting on the UDP socket into buffer (at most bytes): its
// length, 0 when none is waiting or it cannot be read.
extern int32_t (*ReadSocketDatagram)(uint8_t* buffer, uint32_t bytes);

#endif
