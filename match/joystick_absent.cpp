// Joystick input of builds without a joystick (the host build): the device's
// range reads as nothing and no position can be read.
#include "match/joystick.h"

void BuildJoystickTables()
{
    BuildJoystickTable(0, 0, 0, JoystickAxisX.table, &JoystickAxisX.shift);
    BuildJoystickTable(0, 0, 0, JoystickAxisY.table, &JoystickAxisY.shift);
}

JoyInfoEx* ReadJoystick(JoyInfoEx* info) { return info; }
