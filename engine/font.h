// Proportional 8-bit bitmap font, loaded whole from a ".fon" file and drawn
// a character at a time into a Pane.
//
// File (32-bit little-endian words): 0, 4: unused; 8: glyph height in rows;
// 12: unused; 16 + 4c: offset of the glyph of code c (c = 0..255).
// Glyph: a 32-bit width w, then height rows of w palette indices.
#ifndef ENGINE_FONT_H
#define ENGINE_FONT_H

#include <cstdint>

#include "engine/window.h"

enum { FONT_HEADER = 16, FONT_CODES = 256, FONT_FILE_MIN = FONT_HEADER + 4 * FONT_CODES };

// Colour-table value that leaves the destination pixel unchanged.
enum { FONT_TRANSPARENT = 255 };

// A font image checked by FontLoad: every glyph's width word and rows lie
// inside the image.
struct Font {
    const uint8_t* image;
    uint32_t bytes;
    int32_t height;
    uint8_t maxByte;  // the largest byte of any glyph: a colour table needs maxByte + 1 entries
};

// 1 with *font set up, or 0 when a glyph offset or size falls outside the
// image, the height is negative or the image is shorter than the offsets.
int32_t FontLoad(Font* font, const uint8_t* image, uint32_t bytes);

int32_t FontHeight(const Font* font);
int32_t CharWidth(const Font* font, uint8_t code);
// Draws the glyph with its top-left at pane-relative (x, y); returns its
// full width (the advance) even when clipped away, 0 for a zero-width
// glyph, or -1 / -2 as the pane operations. table null copies every byte;
// otherwise table[b] (at least font->maxByte + 1 entries) replaces each
// byte b, and 255 leaves the pixel.
int32_t CharDraw(const Pane* pane, int32_t x, int32_t y, const Font* font, uint8_t code,
                 const uint8_t* table);
// Draws a zero-terminated string left to right, each character advancing x
// by its width.
void StringDraw(const Pane* pane, int32_t x, int32_t y, const Font* font, const char* text,
                const uint8_t* table);

#endif
