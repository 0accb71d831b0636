/*
 * Loads a 256-colour palette and derives from it the component arrays, the blend levels and the
 * dark and light shade tables. Loading reads the inverse table, colours and used flags straight
 * into the record, and the rest is computed from those, in an order that matters: blend levels
 * read the 5-bit components, and shade tables map each shaded colour back to an entry through the
 * inverse table. Invalidate and sync work on a separate copy of the colours last synchronised.
 */
#include "engine/palette.h"

#include <cstring>

#include "engine/fileload.h"
#include "engine/pspace.h"

namespace {
uint32_t Red5(uint16_t c) { return (c >> 10) & 31; }
uint32_t Green5(uint16_t c) { return (c >> 5) & 31; }
uint32_t Blue5(uint16_t c) { return c & 31; }

// Component at shade k: from the larger of x and t down to the smaller,
// reaching the smaller exactly at 255.
uint32_t ShadeComponent(uint32_t x, uint32_t t, uint32_t k) {
    uint32_t high = x > t ? x : t;
    uint32_t d = x > t ? x - t : t - x;
    // Shade 255 is a case of its own because the shift falls short: with x = 31 and t = 0, (31 *
    // 255) >> 8 is 30, which would leave 1 instead of 0. Shade 128 gives 31 - 15 = 16.
    return k < 255 ? high - ((d * k) >> 8) : high - d;
}

void ComputeBlendLevels(PALETTE* palette) {
    for (uint32_t level = 0; level < PALETTE_BLEND_LEVELS; ++level) {
        // Level 5 gives p = 500 >> 4 = 31, so a component of 31 splits into 9 and 21. Both halves
        // are truncated, so their sum can fall below the component but never exceeds it. Level 16
        // gives p = 100, the whole component in P and 0 in Q.
        uint32_t p = (level * 100) >> 4;
        PaletteBlend& b = palette->blend[level];
        for (int i = 0; i < 256; ++i) {
            b.redP[i] = static_cast<uint8_t>(palette->red5[i] * p / 100);
            b.redQ[i] = static_cast<uint8_t>(palette->red5[i] * (100 - p) / 100);
            b.greenP[i] = static_cast<uint8_t>(palette->green5[i] * p / 100);
            b.greenQ[i] = static_cast<uint8_t>(palette->green5[i] * (100 - p) / 100);
            b.blueP[i] = static_cast<uint8_t>(palette->blue5[i] * p / 100);
            b.blueQ[i] = static_cast<uint8_t>(palette->blue5[i] * (100 - p) / 100);
        }
    }
}
}  // namespace

PALETTE* PALETTE_construct(PSPACE* pspace) {
    PALETTE* palette = static_cast<PALETTE*>(CountedCalloc(1, sizeof(PALETTE)));
    uint8_t* block = palette ? static_cast<uint8_t*>(CountedMalloc(PALETTE_SHADE_BLOCK)) : nullptr;
    if (!block) {
        CountedFree(palette);
        PSPACE_error(pspace, "PALETTE_construct(): Insufficient memory.");
        return nullptr;
    }
    palette->owner = pspace;
    // The original block address is kept because darkTable usually points inside the block and
    // cannot be used to free it.
    palette->shadeBlock = block;
    // block + 0x10000 rounded down to 64 KB lies within the first 64 KB past
    // the block's start, which leaves room for both 64 KB tables.
    uintptr_t dark = (reinterpret_cast<uintptr_t>(block) + 0x10000u) & ~static_cast<uintptr_t>(0xFFFF);
    palette->darkTable = reinterpret_cast<uint8_t*>(dark);
    palette->lightTable = palette->darkTable + 0x10000;
    return palette;
}

void PALETTE_destroy(PALETTE* palette) {
    if (!palette) return;
    CountedFree(palette->shadeBlock);
    CountedFree(palette);
}

int32_t PALETTE_load(PALETTE* palette, const char* fileName) {
    // Only a file of exactly the three tables' size is read, so a wrong file
    // leaves the record as it was.
    if (FILE_size(fileName) != PALETTE_FILE_BYTES ||
        !FILE_load(fileName, palette->inverse, PALETTE_FILE_BYTES)) {
        PSPACE_error(palette->owner, "PALETTE_load(): Error reading file '%s'.",
                     fileName ? fileName : "");
        return 0;
    }
    // The file's words are little-endian, as is every target of this program.
    for (int i = 0; i < 256; ++i) {
        if (!palette->used[i]) continue;
        uint16_t c = palette->colour[i];
        palette->red5[i] = static_cast<uint8_t>(Red5(c));
        palette->green5[i] = static_cast<uint8_t>(Green5(c));
        palette->blue5[i] = static_cast<uint8_t>(Blue5(c));
        palette->rgb6[i][0] = static_cast<uint8_t>(palette->red5[i] * 2);
        palette->rgb6[i][1] = static_cast<uint8_t>(palette->green5[i] * 2);
        palette->rgb6[i][2] = static_cast<uint8_t>(palette->blue5[i] * 2);
    }
    ComputeBlendLevels(palette);
    // Toward black, row 0 is the colour itself and row 255 black; toward white the larger
    // component is the target, so row 0 is white and row 255 the colour.
    PALETTE_build_shade_table(palette, 0x0000, palette->darkTable);
    PALETTE_build_shade_table(palette, 0x7FFF, palette->lightTable);
    return 1;
}

void PALETTE_build_shade_table(PALETTE* palette, uint16_t target, uint8_t* table) {
    for (int c = 0; c < 256; ++c) {
        // Columns of unused entries are not written and keep whatever the table held.
        if (!palette->used[c]) continue;
        uint16_t colour = palette->colour[c];
        for (uint32_t k = 0; k < 256; ++k) {
            uint16_t shaded = Rgb555(ShadeComponent(Red5(colour), Red5(target), k),
                                     ShadeComponent(Green5(colour), Green5(target), k),
                                     ShadeComponent(Blue5(colour), Blue5(target), k));
            // The shade selects a row of 256 bytes and the colour a column, which matches the
            // index shade << 8 | c on a table aligned to 64 KB.
            table[k * 256 + c] = palette->inverse[shaded];
        }
    }
}

// 0xFFFF has bit 15 set, which no RGB555 colour has, so the next PALETTE_sync finds these entries
// different and copies them again.
void PALETTE_invalidate(PALETTE* palette) {
    for (int i = 0; i < 256; ++i)
        if (palette->used[i]) palette->hardware[i] = 0xFFFF;
}

void PALETTE_sync(PALETTE* palette) {
    for (int i = 0; i < 256; ++i)
        if (palette->used[i] && palette->hardware[i] != palette->colour[i])
            palette->hardware[i] = palette->colour[i];
}

uint8_t PALETTE_nearest(const PALETTE* palette, uint16_t colour) {
    // Masking off bit 15 keeps the index within the 32768 entries of the inverse table.
    return palette->inverse[colour & 0x7FFF];
}
