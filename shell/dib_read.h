// Windows bitmap files (.bmp) read into a packed device-independent bitmap:
// a 40-byte info header (a 12-byte core header is converted to it, a
// 108-byte header is kept whole), the colour table (or the three bit-field
// masks), then the pixel bits, in one zero-filled block. The menus draw the
// block through GDI (dib_gdi.h); reading and checking it is portable.
#ifndef SHELL_DIB_READ_H
#define SHELL_DIB_READ_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct DibInfoHeader {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t sizeImage;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t clrUsed;
    uint32_t clrImportant;
};
static_assert(sizeof(DibInfoHeader) == 40, "the info header is 40 bytes");

enum {
    DIB_FILE_HEADER_BYTES = 14,
    DIB_CORE_BYTES = 12,
    DIB_INFO_BYTES = 40,
    DIB_V4_BYTES = 108,
    DIB_MASK_BYTES = 12,
    DIB_BITFIELDS = 3,
    DIB_MAX_SIDE = 4096,  // widths and heights beyond this are refused
};

// The header's used-colours count when non-zero, else 2, 16 or 256 for 1,
// 4 or 8 bits per pixel, else 0.
uint32_t DibColorCount(const DibInfoHeader* header);
// 12 for a 40-byte header with 16 or 32 bits and bit fields, else 4 x the
// colour count.
uint32_t DibColorTableSize(const DibInfoHeader* header);

// A file open for reading: its bytes and the read position.
struct DibFile {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// Reads the file header (when the bytes there start with "BM"), the info
// header and the colour table from the file's position. On success block
// holds header, masks and colour table (sized for header + 4 x colours +
// 12, zero-filled) with the image size and used colours filled in, and the
// file is positioned at the pixel bits. Refuses bit counts other than 1, 4,
// 8, 16, 24, 32, planes other than 1, a width or height of 0 or beyond 4096,
// compressions beyond 3, and colour counts above 256 or above 2^bits.
bool ReadDIBBitmapInfo(DibFile* file, std::vector<uint8_t>* block);

// The whole packed bitmap from a file image: header part, then the image
// size's bytes of pixel bits from the file position after the colour table
// (zero-filled past a short file). An uncompressed image always holds at
// least the bits GDI reads for its size.
bool ReadPackedDib(const uint8_t* data, size_t size, std::vector<uint8_t>* packed);
// The same from a file; logs "Failed OpenDIB: File open error.\n" or
// "Failed OpenDIB: Read info error.\n" on failure.
bool OpenDibFile(const char* fileName, std::vector<uint8_t>* packed);

// Where the parts of a checked packed bitmap lie.
const DibInfoHeader* DibHeader(const std::vector<uint8_t>& packed);
size_t DibBitsOffset(const std::vector<uint8_t>& packed);

struct DibColour {
    uint8_t red, green, blue;
};
// The entries of the logical palette for a packed bitmap: one per colour of
// its table; with no table none for 8 bits or less (false), above 8 bits 256
// with red (i mod 8) x 32, green ((i / 8) mod 8) x 32, blue (i / 64) x 64.
bool DibPaletteColours(const std::vector<uint8_t>& packed, std::vector<DibColour>* colours);

#endif
