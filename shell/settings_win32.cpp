/*
 * Reads and writes the control type through the Windows profile functions, leaving
 * InputTypeFromProfile to settle which stored numbers count; a missing key is read as
 * CONTROL_MOUSE.
 */
#include "shell/settings.h"

#include <windows.h>

#include <cstdio>

#include "shell/program_rules.h"

const char SETTINGS_FILE[] = "winzint.ini";
const char SETTINGS_SECTION[] = "Controls";
const char SETTINGS_KEY[] = "InputType";

uint16_t ReadInputType()
{
    return InputTypeFromProfile(GetPrivateProfileIntA(SETTINGS_SECTION, SETTINGS_KEY, CONTROL_MOUSE, SETTINGS_FILE));
}

bool SaveInputType(uint16_t inputType)
{
    char text[16];
    snprintf(text, sizeof text, "%d", int(inputType));
    return WritePrivateProfileStringA(SETTINGS_SECTION, SETTINGS_KEY, text, SETTINGS_FILE) != 0;
}
