// Run-length coded 8-bit sprites kept many to a table (".SHP" files), with
// an optional colour list per sprite.
//
// Table image (32-bit little-endian words, offsets from the table start):
//   0: unused; 4: sprite count n; 8 + 8i: offset of sprite i's record;
//   12 + 8i: offset of its colour list, 0 for none.
// Sprite record: stored size ((w-1) << 16 | (h-1)), stored origin (x << 16 | y),
// x0, y0, x1, y1 (signed, inclusive, from the drawing point), then rows y0..y1
// of byte codes: 0 ends the row, 1 n skips n pixels, even c fills c/2 pixels
// with the next byte, odd c >= 3 copies c/2 literal bytes.
// Colour list: a count, then {index, red, green, blue} entries.
#ifndef ENGINE_SPRITE_H
#define ENGINE_SPRITE_H

#include <cstdint>

#include "engine/window.h"

enum {
    SPRITE_TABLE_HEADER = 8,
    SPRITE_ENTRY_BYTES = 8,
    SPRITE_RECORD_HEADER = 24,
    SPRITE_ROW_END = 0,
    SPRITE_ROW_SKIP = 1,
};

// Results of SpriteDraw beyond the common pane results -1 and -2.
enum {
    SPRITE_OUTSIDE = -3,      // wholly outside the clip rectangle
    SPRITE_EMPTY = -4,        // an empty sprite, or an index at or beyond the count
};

// Mirror flags of SpriteBounds.
enum { SPRITE_MIRROR_X = 1, SPRITE_MIRROR_Y = 2 };

// A table image checked by SpriteTableLoad: the count fits the image, and
// every record and colour-list offset with its fixed part lies inside it.
// Row codes are checked against the image's end as they are decoded.
struct SpriteTable {
    uint8_t* image;  // writable: the colour operations rewrite it in place
    uint32_t bytes;
    uint32_t count;
};

// 1 with *table set up, or 0 when the image is not a valid table.
int32_t SpriteTableLoad(SpriteTable* table, uint8_t* image, uint32_t bytes);

// 0 drawn; -1, -2 pane results; SPRITE_OUTSIDE; SPRITE_EMPTY.
int32_t SpriteDraw(const Pane* pane, const SpriteTable* table, uint32_t index, int32_t x, int32_t y);
// Draws sprite `index` with its origin at pane-relative (x, y) and rows
// `pitch` bytes apart, without clipping to the pane: the caller has made
// sure the sprite's rectangle lies inside the Window. Runs are still kept
// inside the sprite's own rectangle, so a malformed row cannot spill out.
int32_t SpriteDrawUnclipped(const Pane* pane, const SpriteTable* table, uint32_t index, int32_t x,
                            int32_t y, int32_t pitch);
// Bounds of the drawn pixels (min x, min y, max x exclusive, max y
// inclusive) with the sprite placed at (x, y), mirrored by flags; 0, or
// SPRITE_EMPTY for a bad index.
int32_t SpriteBounds(const SpriteTable* table, uint32_t index, int32_t x, int32_t y, uint32_t flags,
                     int32_t out[4]);
uint32_t SpriteCount(const SpriteTable* table);
// Words 0 and 4 of the sprite record; 0 for a bad index.
uint32_t SpriteStoredSize(const SpriteTable* table, uint32_t index);
uint32_t SpriteStoredOrigin(const SpriteTable* table, uint32_t index);
// x0 << 16 | (y0 & 0xFFFF); 0 for a bad index.
uint32_t SpriteOrigin(const SpriteTable* table, uint32_t index);

#endif
