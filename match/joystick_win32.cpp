// Joystick 0 through the multimedia joystick functions.
#include <windows.h>
#include <mmsystem.h>

#include "match/joystick.h"

// ReadJoystick copies a whole JOYINFOEX over a JoyInfoEx, which needs equal sizes.
static_assert(sizeof(JOYINFOEX) == sizeof(JoyInfoEx), "position records alike");
static_assert((JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS) == JOYSTICK_READ_FLAGS, "read flags");
static_assert((JOY_RETURNX | JOY_RETURNY | JOY_RETURNCENTERED) == JOYSTICK_REST_FLAGS, "rest flags");

void BuildJoystickTables()
{
    JOYCAPSA caps;
    // Zeroed first, so if the call fills nothing in, the maximum is 0 and BuildJoystickTable
    // writes a table of zeros.
    ZeroMemory(&caps, sizeof caps);
    joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps);
    JOYINFOEX rest;
    ZeroMemory(&rest, sizeof rest);
    rest.dwSize = sizeof rest;
    rest.dwFlags = JOYSTICK_REST_FLAGS;
    joyGetPosEx(JOYSTICKID1, &rest);
    BuildJoystickTable(caps.wXmin, caps.wXmax, rest.dwXpos, JoystickAxisX.table, &JoystickAxisX.shift);
    BuildJoystickTable(caps.wYmin, caps.wYmax, rest.dwYpos, JoystickAxisY.table, &JoystickAxisY.shift);
}

JoyInfoEx* ReadJoystick(JoyInfoEx* info)
{
    JOYINFOEX read;
    ZeroMemory(&read, sizeof read);
    read.dwSize = sizeof read;
    read.dwFlags = JOYSTICK_READ_FLAGS;
    // A failed read leaves the caller's record untouched, so it keeps its earlier values.
    if (joyGetPosEx(JOYSTICKID1, &read) != JOYERR_NOERROR) return info;
    memcpy(info, &read, sizeof read);
    // Only x and y are replaced, by 0..255 table values; the other copied fields, such as the
    // buttons, stay as the driver reported them.
    info->x = MapJoystickAxis(JoystickAxisX, info->x);
    info->y = MapJoystickAxis(JoystickAxisY, info->y);
    return info;
}
