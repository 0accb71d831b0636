// Writer of ".ppl" palettes and the game's own palette.
#ifndef TOOLS_WRITERS_PALETTE_WRITER_H
#define TOOLS_WRITERS_PALETTE_WRITER_H

#include <cstdint>

#include "tools/writers/image_writers.h"

enum { PPL_COLOURS = 256, PPL_INVERSE = 32768, PPL_BYTES = 33536 };

inline uint16_t PplRgb555(uint32_t r5, uint32_t g5, uint32_t b5)
{
    return uint16_t((r5 << 10) | (g5 << 5) | b5);
}

// For every RGB555 value the used entry nearest to it (squared distance of
// the 5-bit components; the lower index wins a tie). With no entry used the
// table is all zeros.
void ComputeInverse(const uint16_t colours[PPL_COLOURS], const uint8_t used[PPL_COLOURS],
                    uint8_t inverse[PPL_INVERSE]);

// The 33536-byte file: inverse table, RGB555 colours, used flags.
Bytes WritePpl(const uint16_t colours[PPL_COLOURS], const uint8_t used[PPL_COLOURS]);

// 8-bit colours that the heads-up display and the screen primitives look up
// by nearest colour; the game palette holds a close match for each.
struct Rgb8 {
    uint8_t r, g, b;
};
extern const Rgb8 HudWantedColours[];
extern const uint32_t HudWantedColourCount;

// Entries of the game palette that hold a given colour at a given index.
struct FixedPaletteEntry {
    uint8_t index;
    Rgb8 colour;
};
extern const FixedPaletteEntry FixedPaletteEntries[];
extern const uint32_t FixedPaletteEntryCount;

// The game palette: entry 0 black, the fixed entries, then in the free
// entries every wanted colour rounded to 5
// bits (each once), then colours chosen one by one as far as possible from
// all chosen before, until all 256 entries are used.
void MakeCraterPalette(uint16_t colours[PPL_COLOURS]);

// The entry nearest to an 8-bit colour by 5-bit components (lowest index of
// a tie).
uint8_t NearestPaletteEntry(const uint16_t colours[PPL_COLOURS], Rgb8 c);

#endif
