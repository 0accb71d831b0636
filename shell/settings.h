// The settings file "winzint.ini": one setting, the control type, under
// section "Controls", key "InputType", written as a decimal number. The
// bare file name puts it in the Windows folder. Windows only (the profile
// functions).
#ifndef SHELL_SETTINGS_H
#define SHELL_SETTINGS_H

#include <cstdint>

extern const char SETTINGS_FILE[];     // "winzint.ini"
extern const char SETTINGS_SECTION[];  // "Controls"
extern const char SETTINGS_KEY[];      // "InputType"

// The control type of the file: 1 (mouse) without the key, and for any
// value other than 0, 1 or 2.
uint16_t ReadInputType();
// Writes the control type; false when the file cannot be written.
bool SaveInputType(uint16_t inputType);

#endif
