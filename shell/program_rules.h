// The game program's decisions that need no window: the push-to-talk key
// hook, the settings file's control type, the debug level typed into the
// controls dialog, the mouse position as an index of the steering tables,
// and the file name of a new player.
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

#endif
