// The sprite library's further operations: drawing through a remap table,
// rewriting colours, colour lists, encoding a pane into a sprite record and
// rotated or scaled drawing. Nothing in the game calls them.
#ifndef ENGINE_SPRITE_LIBRARY_H
#define ENGINE_SPRITE_LIBRARY_H

#include <cstdint>

#include "engine/sprite.h"

// Further results.
enum {
    SPRITE_NO_ROOM = -5,  // an output or scratch buffer too small for the sprite
};

// Flags of SpriteDrawTransformed.
enum { SPRITE_THROUGH_REMAP = 1, SPRITE_SCRATCH_READY = 2 };

// Copies a 256-byte table into the library (identity until then).
void SetRemapTable(const uint8_t* table);
const uint8_t* CurrentRemapTable();
// SpriteDraw and SpriteDrawUnclipped with every written pixel passed
// through the remap table.
int32_t SpriteDrawRemap(const Pane* pane, const SpriteTable* table, uint32_t index, int32_t x, int32_t y);
int32_t SpriteDrawRemapUnclipped(const Pane* pane, const SpriteTable* table, uint32_t index, int32_t x,
                                 int32_t y, int32_t pitch);
// Rewrites the sprite's fill colours and literal bytes in place through the
// remap table; 0, or SPRITE_EMPTY for a bad index.
int32_t SpriteRemapColours(SpriteTable* table, uint32_t index);

// (x1 - x0 + 1) << 16 | (y1 - y0 + 1); 0 for a bad index.
uint32_t SpriteSize(const SpriteTable* table, uint32_t index);
// Writes each colour-list entry's red, green and blue at three times its
// index of the 768-byte palette; the number of entries.
int32_t SpritePaletteEntries(const SpriteTable* table, uint32_t index, uint8_t* palette);
// Copy the colour list's 4-byte entries out of or into the table; the
// count, 0 when the sprite has none; a null buffer gives only the count.
int32_t SpriteGetColours(const SpriteTable* table, uint32_t index, uint8_t* buffer);
int32_t SpriteSetColours(SpriteTable* table, uint32_t index, const uint8_t* buffer);
// Count the distinct sprite records (by offset), or the distinct colour
// lists (non-zero offsets), and list the index of the first entry that uses
// each (list holds at least the table's count entries).
int32_t ListDistinctSprites(const SpriteTable* table, uint32_t* list);
int32_t ListDistinctPalettes(const SpriteTable* table, uint32_t* list);

// Encodes the pane's clip rectangle into one sprite record: pixels equal to
// transparent are left out, the frame is the box of the others relative to
// the pane-relative origin, the stored size is the pane's. Returns the
// record's size in bytes (out null: only the size), SPRITE_NO_ROOM when it
// does not fit in capacity (nothing written past it), or the pane results.
int32_t SpriteEncode(const Pane* pane, uint8_t transparent, int32_t originX, int32_t originY, uint8_t* out,
                     uint32_t capacity);

// Draws the sprite scaled (16.16 factors, applied first) and rotated
// (tenths of a degree) about its drawing point. With angle 0 and both
// scales 1.0 it is SpriteDraw. Otherwise, unless SPRITE_SCRATCH_READY says
// the scratch still holds this sprite, the sprite is drawn (through the
// remap table with SPRITE_THROUGH_REMAP) onto the scratch buffer, cleared to
// 255 first, and every pane pixel inside the transformed frame takes the
// scratch pixel it maps back to, 255 being transparent. SPRITE_NO_ROOM when
// the scratch cannot hold the frame or the frame is wider than 16383.
int32_t SpriteDrawTransformed(const Pane* pane, const SpriteTable* table, uint32_t index, int32_t x, int32_t y,
                              uint8_t* scratch, uint32_t scratchBytes, int32_t tenths, int32_t scaleX,
                              int32_t scaleY, uint32_t flags);

#endif
