// Joystick input: joystick 0's X and Y mapped to 0..255 (128 at rest) through
// one 800-entry response table per axis, with a dead zone around the rest
// position and a cosine-shaped response toward both ends.
#ifndef MATCH_JOYSTICK_H
#define MATCH_JOYSTICK_H

#include <cstddef>
#include <cstdint>

// The joystick position record as the platform fills it (13 words).
struct JoyInfoEx {
    uint32_t size;
    uint32_t flags;
    uint32_t x;
    uint32_t y;
    uint32_t z;
    uint32_t r;
    uint32_t u;
    uint32_t v;
    uint32_t buttons;
    uint32_t buttonNumber;
    uint32_t pov;
    uint32_t reserved1;
    uint32_t reserved2;
};
static_assert(sizeof(JoyInfoEx) == 52, "position record is 52 bytes");
static_assert(offsetof(JoyInfoEx, buttons) == 32, "buttons after the six axes");

enum {
    JOYSTICK_TABLE_ENTRIES = 800,
    JOYSTICK_READ_FLAGS = 0x83,   // X, Y and buttons
    JOYSTICK_REST_FLAGS = 0x403,  // X, Y, centred
};

// One axis: raw values are shifted right by shift, then looked up.
struct JoystickAxis {
    uint8_t table[JOYSTICK_TABLE_ENTRIES];
    uint32_t shift;
};
extern JoystickAxis JoystickAxisX;
extern JoystickAxis JoystickAxisY;

// Builds the table of an axis whose device range is minimum..maximum with the
// stick resting at rest. A maximum of 0 makes every entry 0 and leaves the
// shift as it was.
void BuildJoystickTable(uint32_t minimum, uint32_t maximum, uint32_t rest,
                        uint8_t table[JOYSTICK_TABLE_ENTRIES], uint32_t* shift);
// The table entry for a raw value; 255 past the table's end.
uint8_t MapJoystickAxis(const JoystickAxis& axis, uint32_t raw);

// Reads joystick 0's range and its present position as the rest position and
// builds both tables.
void BuildJoystickTables();
// Reads joystick 0 (X, Y and buttons) into info and maps X and Y; the rest of
// the record is as the device gave it. A failed read leaves the record as it
// was, so the skate keeps its last input. Returns info.
JoyInfoEx* ReadJoystick(JoyInfoEx* info);

#endif
