// The polygon span rasterizer ("VFX polygon primitives"): fills the pixels of
// one projected face, but only those the span buffer gave it. A 13-bit
// feature mask picks one of 24 routines (flat, shaded, affine or
// perspective-correct textures, wrapping, table or sprite addressing,
// transparent texels); a mask without a routine draws nothing.
#ifndef ENGINE_POLYGON_RASTER_H
#define ENGINE_POLYGON_RASTER_H

#include <cstdint>

#include "engine/window.h"

struct ViewVertex;
struct Span;
struct TextureInfo;

// Feature mask bits.
enum : uint32_t {
    RASTER_VALID = 0x1000,
    RASTER_FLAT = 0x100,
    RASTER_AFFINE = 0x200,
    RASTER_PERSPECTIVE = 0x300,      // exact every 2^shift pixels
    RASTER_PERSPECTIVE_ENDS = 0x400, // exact at run ends only
    RASTER_SOLID = 0x80,
    RASTER_SHADED = 0xC0,
    RASTER_WRAP = 0x10,
    RASTER_TABLE = 0x18,
    RASTER_TRANSPARENT = 0x01,
    RASTER_MASKS = 8192,
};

// The texel value transparent forms leave unwritten.
enum { RASTER_CLEAR_TEXEL = 255, RASTER_BUFFER_BYTES = 128000 };

typedef void (*SpanRoutine)();
// Indexed by the mask; null where no routine exists.
extern const SpanRoutine* const SpanRoutineTable;

// Draws the face's spans (a list linked by SpanLinkFaces) with the routine of
// the mask. colour: the palette index for 0x11C0, index << 16 for 0x1180.
// The shade table is 256 rows of 256 entries (row << 8 | colour). A pane
// that does not lie inside its Window draws nothing.
void DrawPolygon(const Pane* pane, const ViewVertex* vertices, int32_t count, uint32_t mask, uint32_t colour,
                 Span* spanHead, const TextureInfo* texture, const uint8_t* shadeTable, int32_t unused);

// The routines' code: start and length in bytes.
void PolygonRegion(void** start, uint32_t* size);

// Subdivision of the 0x13 forms: 2^shift pixels, shift 3 to 15.
void SetTextureShift(int32_t shift);
int32_t TextureShift();
// The two 2x2 dither offsets of 0x11C0 (16.16; start 0.5 and 0).
void SetRasterParams(int32_t a, int32_t b);
void SetRasterBuffer(uint8_t* buffer);
// Clears RASTER_BUFFER_BYTES of the stored buffer (nothing when none).
void ClearRasterBuffer();

#endif
