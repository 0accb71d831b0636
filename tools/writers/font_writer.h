// Writer of bitmap fonts (".fon") and the game's own heads-up display font.
#ifndef TOOLS_WRITERS_FONT_WRITER_H
#define TOOLS_WRITERS_FONT_WRITER_H

#include <cstdint>
#include <vector>

#include "tools/writers/image_writers.h"

struct FontGlyph {
    int32_t width = 0;
    std::vector<uint8_t> rows;  // height x width palette indices
};

// Header, 256 glyph offsets, then the glyphs in code order (equal glyphs
// share one copy).
Bytes WriteFont(int32_t height, const std::vector<FontGlyph>& glyphs);

// The heads-up display font: 8 rows, proportional, glyph bytes 0..7 (0 the
// background, 1..7 a shade per row from top to bottom, to be mapped through
// a colour table); codes 0, 10 and 13 have zero width; every other code has
// a visible glyph (lower case uses the capitals, unknown codes a box).
Bytes MakeHudFont();

// The 5 x 7 shape the heads-up font draws for c (lower case as upper case,
// an unknown code as a box): seven rows, bit 4 the leftmost column.
const uint8_t* HudGlyphShape(char c);

#endif
