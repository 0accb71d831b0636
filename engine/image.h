// Decoders of the three image formats that image materials use: IFF ILBM
// and PBM (BMHD, BODY, ByteRun1), 8-bit PCX and LZW-coded GIF. Each writes
// the file's palette indices as they stand into a Pane, row r of the
// picture to pane row r from the pane's left edge, clipped. Every read stays
// inside the file image of the given length; malformed data ends the decode
// and what was drawn until then stays.
#ifndef ENGINE_IMAGE_H
#define ENGINE_IMAGE_H

#include <cstdint>

#include "engine/window.h"

// Rows wider than the library's row buffers are refused.
enum { IMAGE_ROW_BYTES = 768, IMAGE_MAX_PLANES = 8 };

// Result of a draw that refused the file (too wide, masked, malformed header).
enum { IMAGE_REFUSED = -1 };

// Copies count bytes to pane row `row` from the pane's left edge, clipped to
// the clip rectangle; nothing when the row lies outside it. 0, or the common
// pane results -1 / -2.
int32_t PaneWriteRow(const Pane* pane, int32_t row, const uint8_t* source, int32_t count);

// Data of the first chunk with the four-letter id inside the FORM, or null.
// *dataLength (when given) receives the bytes of it that lie in the file.
const uint8_t* IffFindChunk(const char* id, const uint8_t* file, uint32_t length,
                            uint32_t* dataLength);

// width << 16 | height from BMHD; 0 without a readable BMHD.
uint32_t IlbmSize(const uint8_t* file, uint32_t length);
// Draws an ILBM (planar) or PBM (chunky) picture; returns BMHD's transparent
// colour (0..255), or IMAGE_REFUSED for a masked, too wide or deeper than
// 8-plane picture or a file without BMHD.
int32_t IlbmDraw(const Pane* pane, const uint8_t* file, uint32_t length);
// CMAP as 6-bit values into out[768]; the number of colours written.
int32_t IlbmPalette(const uint8_t* file, uint32_t length, uint8_t* out);

// (Xmax - Xmin + 1) << 16 | (Ymax - Ymin + 1); 0 for a file shorter than its header.
uint32_t PcxSize(const uint8_t* file, uint32_t length);
// Draws an 8-bit single-plane PCX picture; 0, or IMAGE_REFUSED when the
// header is short or a line is wider than the row buffer.
int32_t PcxDraw(const Pane* pane, const uint8_t* file, uint32_t length);
// The last 768 bytes of the file as 6-bit values into out[768]; 256, or 0
// when the file is too short.
int32_t PcxPalette(const uint8_t* file, uint32_t length, uint8_t* out);

// The GIF decoder's working memory, passed by the caller: the decoder state,
// an output stack and the string table (first byte, last byte and prefix of
// each code).
enum { GIF_TABLE_SIZE = 4096, GIF_ROOT = 0xFFFF, GIF_UNUSED = 0xFFFE, GIF_SCRATCH_BYTES = 20526 };

#pragma pack(push, 2)
struct GifState {
    uint16_t nextCode;       // next free code
    uint16_t codeLimit;      // the code size grows when nextCode reaches it
    uint16_t column;
    uint16_t row;
    uint16_t blockLeft;      // bytes left in the current data sub-block
    uint32_t bitBuffer;
    uint16_t bitCount;
    uint16_t codeSize;
    uint16_t rowLeft;        // pixels still to come in the current row
    uint16_t width;
    uint16_t height;
    uint16_t interlaced;
    uint16_t pass;
    uint16_t clearCode;
    uint16_t previous;       // previous code, or GIF_UNUSED after a clear
    uint16_t minCodeSize;
    uint16_t reserved[6];
};
struct GifScratch {
    GifState state;
    uint8_t stack[GIF_TABLE_SIZE];
    uint8_t first[GIF_TABLE_SIZE];
    uint8_t last[GIF_TABLE_SIZE];
    uint16_t prefix[GIF_TABLE_SIZE];
};
#pragma pack(pop)
static_assert(sizeof(GifState) == 46, "GIF decoder state is 46 bytes");
static_assert(sizeof(GifScratch) == GIF_SCRATCH_BYTES, "GIF scratch block size");

// Image descriptor width << 16 | height; 0 when the file is too short.
uint32_t GifSize(const uint8_t* file, uint32_t length);
// Draws the first image; returns the screen's background colour index, or
// IMAGE_REFUSED for a short header, an empty or too wide image or a minimum
// code size outside 1..11.
int32_t GifDraw(const Pane* pane, const uint8_t* file, uint32_t length, GifScratch* scratch);
// The global colour table, then the first image's local one over it, as
// 6-bit values into out[768]; the number of colours of the last table written.
int32_t GifPalette(const uint8_t* file, uint32_t length, uint8_t* out);

#endif
