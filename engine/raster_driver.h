// The display driver table of the 2D raster library and the palette fade
// that calls through it. The library's own table is empty until a driver
// is registered.
#ifndef ENGINE_RASTER_DRIVER_H
#define ENGINE_RASTER_DRIVER_H

#include <cstdint>

#include "engine/window.h"

typedef void (*DriverEntry)();

// 13 entries; the library uses 0 (name), 5 (wait for one fade step), 8
// (read a palette colour) and 9 (set a palette colour). Colours are three
// bytes {red, green, blue} in the driver's units.
struct DriverTable {
    const char* (*name)();
    DriverEntry entries1to4[4];
    void (*waitFadeStep)();
    DriverEntry entries6to7[2];
    void (*readColour)(int32_t index, uint8_t* rgb);
    void (*setColour)(int32_t index, const uint8_t* rgb);
    DriverEntry entries10to12[3];
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(DriverTable) == 13 * 4, "13 driver entries");
#endif

enum { DRIVER_NAME_BYTES = 32 };

// Copies the table into the library's own.
void RegisterDriver(const DriverTable* table);
// Copies the name returned by the table's first entry into the library's
// name buffer (cut to fit) and returns the buffer; "MCGA.DLL" until then.
const char* DriverName(const DriverTable* table);
// The library's current name buffer.
const char* CurrentDriverName();

// Moves every colour used anywhere in the Window from its value (read
// through the registered driver) toward the 768-byte target palette in
// `steps` steps, setting them through the driver and waiting through it
// between steps. 0, or -1 when no driver with those entries is registered
// or the Window is empty.
int32_t PaletteFadeWindow(const Window* window, const uint8_t* target, int32_t steps);

#endif
