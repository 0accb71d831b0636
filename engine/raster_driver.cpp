/*
 * Holds one copied driver table and one name buffer as static state. PaletteFadeWindow calls
 * through the registered table, so RegisterDriver has to come first, while DriverName asks the
 * table it is given and leaves the registered one alone.
 */
#include "engine/raster_driver.h"

#include <cstring>

static DriverTable RegisteredDriver = {};
static char DriverNameBuffer[DRIVER_NAME_BYTES] = "MCGA.DLL";

void RegisterDriver(const DriverTable* table)
{
    if (table) RegisteredDriver = *table;
}

const char* DriverName(const DriverTable* table)
{
    if (table && table->name) {
        const char* name = table->name();
        if (name) {
            // strncpy adds no terminator when it cuts a name, so the last byte is set separately.
            strncpy(DriverNameBuffer, name, DRIVER_NAME_BYTES - 1);
            DriverNameBuffer[DRIVER_NAME_BYTES - 1] = 0;
        }
    }
    return DriverNameBuffer;
}

const char* CurrentDriverName() { return DriverNameBuffer; }

int32_t PaletteFadeWindow(const Window* window, const uint8_t* target, int32_t steps)
{
    const DriverTable& d = RegisteredDriver;
    if (!d.readColour || !d.setColour || !d.waitFadeStep || !window || !window->pixels || !target) return -1;
    int64_t w = int64_t(window->widthMinus1) + 1, h = int64_t(window->heightMinus1) + 1;
    if (w < 1 || h < 1) return -1;
    bool used[256] = {};
    for (int64_t i = 0; i < w * h; ++i) used[window->pixels[i]] = true;
    uint8_t start[256][3];
    for (int32_t c = 0; c < 256; ++c)
        if (used[c]) d.readColour(c, start[c]);
    if (steps < 1) steps = 1;
    for (int32_t k = 1; k <= steps; ++k) {
        for (int32_t c = 0; c < 256; ++c) {
            if (!used[c]) continue;
            uint8_t rgb[3];
            for (int i = 0; i < 3; ++i) {
                // Each step is computed from the starting colour, so rounding does not build up
                // and the last step lands exactly on the target: 10 to 20 in 4 steps gives 12, 15,
                // 17, 20.
                int64_t from = start[c][i], to = target[3 * c + i];
                rgb[i] = uint8_t(from + (to - from) * k / steps);
            }
            d.setColour(c, rgb);
        }
        if (k < steps) d.waitFadeStep();
    }
    return 0;
}
