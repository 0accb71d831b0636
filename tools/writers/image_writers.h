// Writers of the image formats the game reads: IFF ILBM and PBM (with or
// without ByteRun1), 8-bit PCX and GIF (LZW, optional interlace, no
// extension blocks). Used by the data generator and by test fixtures.
#ifndef TOOLS_WRITERS_IMAGE_WRITERS_H
#define TOOLS_WRITERS_IMAGE_WRITERS_H

#include <cstddef>
#include <cstdint>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// A picture of palette indices, row-major, with its 8-bit colour table.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // width x height
    std::vector<uint8_t> rgb;     // 256 x {r, g, b}; zeros when empty
};

struct IffOptions {
    bool planar = false;      // FORM ILBM with bit planes, else FORM PBM
    uint8_t planes = 8;       // bit planes of a planar picture
    bool byteRun1 = true;
    uint8_t masking = 0;      // BMHD masking; 1 is a mask plane (not written)
    uint8_t transparent = 0;  // BMHD transparent colour
};

struct GifOptions {
    bool interlaced = false;
    uint8_t minCodeSize = 8;     // pixels must be below 2^minCodeSize
    bool clearWhenFull = true;   // else the table stays full to the end
    uint8_t background = 0;
    bool globalTable = true;     // 256-colour global table (flags 0xF7)
};

// Control bytes for one row: literal runs n + 1 (n < 128), repeats 257 - n.
void AppendByteRun1(Bytes* out, const uint8_t* row, uint32_t count);

Bytes WriteIff(const Picture& picture, const IffOptions& options);
Bytes WritePcx(const Picture& picture);
Bytes WriteGif(const Picture& picture, const GifOptions& options);

// Writes bytes to a file, making missing folders of its path first.
bool WriteFileBytes(const char* path, const Bytes& bytes);

// An uncompressed 8-bit BMP of width x height palette indices (rows top to
// bottom, pitch bytes apart) with the RGB555 colours as its colour table
// (black without them).
Bytes WriteBmp8(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch, const uint16_t colours[256]);
inline Bytes WriteBmp8(const uint8_t* pixels, uint32_t width, uint32_t height, const uint16_t colours[256]) {
    return WriteBmp8(pixels, width, height, width, colours);
}

// Little-endian appenders shared by the writers.
void PutLe16(Bytes* out, uint32_t v);
void PutLe32(Bytes* out, uint32_t v);
void PutBe16(Bytes* out, uint32_t v);
void PutBe32(Bytes* out, uint32_t v);
void SetLe32(Bytes* out, size_t at, uint32_t v);

#endif
