// The game program's decisions that need no window: the push-to-talk key
// hook, the settings file's control type, the debug level typed into the
// controls dialog, the mouse position as an index of the steering tables,
// the file name of a new player, the menu buttons' pictures and commands,
// and the end of the intro video.
#ifndef SHELL_PROGRAM_RULES_H
#define SHELL_PROGRAM_RULES_H

#include <cstdint>
#include <string>

#include "match/player_file.h"

enum {
    CONTROL_JOYSTICK = 0,
    CONTROL_MOUSE = 1,
    CONTROL_KEYBOARD = 2,
    RECORD_KEY = 0x74,     // F5, the push-to-talk key
    HOOK_ACTION = 0,       // HC_ACTION
};

// What the keyboard hook does with one call.
enum HookStep {
    HOOK_NEXT,             // a negative code: the next hook's answer is returned
    HOOK_NOTHING,          // not the record key in a network game, or a repeat
    HOOK_START_RECORDING,  // pressed
    HOOK_STOP_RECORDING,   // released
};
// code, virtual key and key flags of a WH_KEYBOARD call; networkGame the
// NetworkGame word.
HookStep RecordKeyStep(int32_t code, uint32_t key, uint32_t flags, uint16_t networkGame);
// Carries a step out: logs "Down\n", starts recording for the window and
// logs "Record\n"; or logs "Up\n", stops recording and logs "Record done\n".
void RunRecordKeyStep(HookStep step, uintptr_t window);

// The control type read from the settings file: 0, 1 and 2 stand, anything
// else is the mouse (1).
uint16_t InputTypeFromProfile(uint32_t value);

// The debug edit's text as a mask: 1 to 8 hexadecimal digits, optionally
// after "0x", with blanks before and after. False (mask untouched) for
// anything else.
bool ParseDebugLevel(const char* text, uint32_t* mask);

// A mouse coordinate (a 16-bit word of the message, signed: captured, it
// can be left of or above the window) as an index of a steering table of
// count entries, clamped to it. count must be at least 1.
uint32_t MouseTableIndex(uint16_t word, uint32_t count);

// The file name of a new player called name in folder (ending in a path
// separator): the first four characters of the name with characters a file
// name cannot hold (and leading or trailing blanks and dots) made '_',
// followed by the smallest k = 0, 1, ... for which folder + part + k +
// ".ply" does not exist. Empty when the name is empty or 10000 names are
// taken.
std::string NewPlayerFileName(const char* name, const char* folder);

// A new human player's profile: record zeroed (its description freed
// first), then name, file name, team "Team", face "Face", skate file
// "Beginner.skt", description "none" and player kind 1. False (record
// zeroed) when the description cannot be allocated.
bool MakeNewPlayer(const char* name, const char* fileName, PlayerRecord* record);

// The mouse steers the local skate: only while a period runs (InGame), the
// control type is the mouse and there is a local skate. x and y are the
// message's client position words, keys its key flags: the steering tables'
// entries (read as signed 16-bit numbers) become the skate input record's X
// and Y, the key flags its buttons. True when the skate took them.
bool SteerLocalShipByMouse(uint16_t x, uint16_t y, uint32_t keys);

// The main window's four menu buttons, left to right.
enum MenuButton {
    MENU_SINGLE = 0,
    MENU_NETWORK = 1,
    MENU_CONTROLS = 2,
    MENU_QUIT = 3,
    MENU_BUTTONS = 4,
};
extern const char* const MenuButtonCaptions[MENU_BUTTONS];
// The button's picture: "sing", "net", "setup" or "quit" with "1.bmp", or
// "2.bmp" while it is pressed. Empty for a number that is no button.
std::string MenuButtonBitmap(int button, bool pressed);

// What a WM_COMMAND of the main window asks for.
enum MenuAction {
    MENU_DO_NOTHING,
    MENU_OPEN_SINGLE_GAME,
    MENU_OPEN_NETWORK_GAME,
    MENU_OPEN_CONTROLS,
    MENU_DO_QUIT,
};
// notification 0: a click of button (its MenuButton, -1 for a window that
// is none of them); notification 1: accelerator id. The single and network
// games wait until a player has registered; everything else does nothing.
MenuAction MenuCommandAction(uint32_t notification, uint32_t id, int button, bool registered);

// The intro video's end comes once, from whichever comes first: its notify
// (MCI_NOTIFY_SUCCESSFUL 1 and MCI_NOTIFY_ABORTED 4 end it, other results
// do not), the timer that stands in for a notify that never comes, or a
// window, open or play that failed. True for the call that ends it.
enum IntroEvent {
    INTRO_NOTIFY,
    INTRO_TIMED_OUT,
    INTRO_FAILED,
};
bool IntroEnds(bool* ended, IntroEvent event, uint32_t notifyResult);
// The timer standing in for a lost notify: the video's length plus 5 s.
uint32_t IntroTimeoutMs(uint32_t videoMs);

#endif
