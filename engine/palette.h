// PALETTE: the 256-colour palette of the 8-bit picture and every table
// derived from it (inverse table, component arrays, blend levels, and the two
// 64 KB-aligned shade tables the rasterizer indexes as base | shade << 8 | c).
#ifndef ENGINE_PALETTE_H
#define ENGINE_PALETTE_H

#include <cstddef>
#include <cstdint>

struct PSPACE;

// Colours are RGB555: bits 10-14 red, 5-9 green, 0-4 blue.
inline uint16_t Rgb555(uint32_t r5, uint32_t g5, uint32_t b5) {
    return static_cast<uint16_t>(((r5 & 31) << 10) | ((g5 & 31) << 5) | (b5 & 31));
}

enum {
    PALETTE_FILE_BYTES = 33536,  // inverse[32768], colour u16[256], used[256]
    PALETTE_BLEND_LEVELS = 17,
    PALETTE_SHADE_BLOCK = 0x30000,
};

// Level L holds, by entry, component x p / 100 and component x (100 - p) / 100
// with p = (L x 100) >> 4, each truncated.
struct PaletteBlend {
    uint8_t redP[256];
    uint8_t redQ[256];
    uint8_t greenP[256];
    uint8_t greenQ[256];
    uint8_t blueP[256];
    uint8_t blueQ[256];
};

struct PALETTE {
    PSPACE* owner;
    // inverse, colour and used are the .ppl file's layout, read in place.
    uint8_t inverse[32768];
    uint16_t colour[256];
    uint8_t used[256];
    uint16_t hardware[256];   // colours as last synchronised
    uint8_t rgb6[256][3];     // used entries: 5-bit components times 2
    uint8_t red5[256];
    uint8_t green5[256];
    uint8_t blue5[256];
    PaletteBlend blend[PALETTE_BLEND_LEVELS];
    uint8_t* shadeBlock;      // CountedMalloc block of 0x30000 bytes
    uint8_t* darkTable;       // 64 KB-aligned inside the block; row 255 black
    uint8_t* lightTable;      // darkTable + 0x10000; row 0 white
};

static_assert(offsetof(PALETTE, colour) == offsetof(PALETTE, inverse) + 32768,
              "colour follows the inverse table as in the file");
static_assert(offsetof(PALETTE, used) - offsetof(PALETTE, inverse) + 256 == PALETTE_FILE_BYTES,
              "the file's three tables lie back to back");
static_assert(sizeof(PaletteBlend) == 1536, "blend level block");

// Record zeroed; shade block uncleared. Null (with the PSPACE error text)
// when out of memory.
PALETTE* PALETTE_construct(PSPACE* pspace);
void PALETTE_destroy(PALETTE* palette);
// 1 on success; 0 when the file is unreadable or not exactly 33536 bytes,
// in which case nothing is written into the record.
int32_t PALETTE_load(PALETTE* palette, const char* fileName);
// Fills the columns of the used entries from their colour toward the target.
void PALETTE_build_shade_table(PALETTE* palette, uint16_t target, uint8_t* table);
void PALETTE_invalidate(PALETTE* palette);
void PALETTE_sync(PALETTE* palette);
uint8_t PALETTE_nearest(const PALETTE* palette, uint16_t colour);

#endif
