// 8-bit single-plane PCX pictures.
#include <cstring>

#include "engine/byte_read.h"
#include "engine/image.h"
#include "engine/raster.h"

// One row buffer shared by every PcxDraw call, so two draws must not run at the same time.
static uint8_t PcxRow[IMAGE_ROW_BYTES];

enum { PCX_HEADER = 128, PCX_PALETTE = 768 };

// Packs width into the high half and height into the low half. The header bounds are inclusive,
// hence the + 1: x 0..319 and y 0..199 give 320 and 200, packed as 0x014000C8.
uint32_t PcxSize(const uint8_t* file, uint32_t length)
{
    if (!file || length < PCX_HEADER) return 0;
    uint32_t w = uint32_t(ReadLe16(file + 8) - ReadLe16(file + 4) + 1);
    uint32_t h = uint32_t(ReadLe16(file + 10) - ReadLe16(file + 6) + 1);
    return (w << 16) | (h & 0xFFFF);
}

int32_t PcxPalette(const uint8_t* file, uint32_t length, uint8_t* out)
{
    if (!file || length < PCX_HEADER + PCX_PALETTE) return 0;
    const uint8_t* p = file + length - PCX_PALETTE;
    // The shift reduces 8-bit components to 6 bits, so 255 becomes 63; out must hold 768 bytes.
    for (int i = 0; i < PCX_PALETTE; ++i) out[i] = uint8_t(p[i] >> 2);
    return 256;
}

int32_t PcxDraw(const Pane* pane, const uint8_t* file, uint32_t length)
{
    if (!file || length < PCX_HEADER) return IMAGE_REFUSED;
    int32_t rows = int32_t(ReadLe16(file + 10)) - int32_t(ReadLe16(file + 6)) + 1;
    uint32_t lineBytes = ReadLe16(file + 66);
    // This bound keeps every write below inside PcxRow.
    if (lineBytes > IMAGE_ROW_BYTES) return IMAGE_REFUSED;
    RasterClip clip;
    if (RasterClipPane(pane, &clip)) return 0;

    uint32_t pos = PCX_HEADER;
    for (int32_t r = 0; r < rows; ++r) {
        // Rows below the clip rectangle can never show.
        if (int64_t(pane->y0) + r > clip.cy1) break;
        uint32_t made = 0;
        while (made < lineBytes) {
            // Data that ends early stops the draw with 0; rows already written stay, and the
            // unfinished one is dropped.
            if (pos >= length) return 0;
            uint8_t b = file[pos++];
            // Two set top bits mark a run: C5 07 yields five pixels of 7.
            if ((b & 0xC0) == 0xC0) {
                if (pos >= length) return 0;
                uint32_t count = b & 0x3Fu;
                // A run never carries into the next row.
                if (count > lineBytes - made) count = lineBytes - made;
                memset(PcxRow + made, file[pos++], count);
                made += count;
            } else {
                PcxRow[made++] = b;
            }
        }
        PaneWriteRow(pane, r, PcxRow, int32_t(lineBytes));
    }
    return 0;
}
