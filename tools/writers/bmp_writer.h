// Writer of Windows bitmap files (.bmp): 1, 4, 8 bits with a colour table,
// 16 and 32 bits with bit fields, 24 bits; a 12-byte core header, a 40-byte
// or a 108-byte info header; with or without the 14-byte file header. The
// generator's menu pictures and the bitmap reader's test fixtures use it.
#ifndef TOOLS_WRITERS_BMP_WRITER_H
#define TOOLS_WRITERS_BMP_WRITER_H

#include <cstdint>

#include "tools/writers/image_writers.h"

struct BmpOptions {
    uint16_t bits = 8;            // 1, 4, 8, 16, 24 or 32
    uint32_t headerSize = 40;     // 12 (core), 40 or 108
    bool fileHeader = true;       // the 14-byte "BM" header
    uint32_t usedColours = 0;     // 0: the full table of the bit count
    bool imageSizeInHeader = true;  // else the header's image size is 0
    bool bitFields = false;       // 16 and 32 bits: compression 3 with masks
    bool topDown = false;         // negative height, rows from the top
};

// Rows are written bottom-up (unless topDown), each padded to 4 bytes.
// Pixels are palette indices; for 16, 24 and 32 bits the index's colour of
// picture.rgb is written (16 bits: 5-6-5 with bit fields, else 5-5-5). The
// colour table holds usedColours entries (or 2^bits up to 8 bits) taken
// from picture.rgb.
Bytes WriteBmp(const Picture& picture, const BmpOptions& options);

// The bytes of one row of a bitmap of the given width and bit count.
uint32_t BmpRowBytes(int32_t width, uint16_t bits);

#endif
