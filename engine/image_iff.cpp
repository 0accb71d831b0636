// IFF ILBM (planar) and PBM (chunky) pictures.
#include <cstring>

#include "engine/byte_read.h"
#include "engine/image.h"

// The library's row buffers: one decoded row of pixels, and one row of the
// BODY as stored (all planes of it) after decompression.
static uint8_t IlbmPixelRow[IMAGE_ROW_BYTES];
// Just large enough for the biggest row IlbmDraw admits: 768 pixels need 96 bytes a plane, and 8
// planes make 768. Both buffers are shared by all calls, so only one decode may run at a time.
static uint8_t IlbmBodyRow[IMAGE_ROW_BYTES];

enum { BMHD_BYTES = 20, IFF_HEADER = 12 };

const uint8_t* IffFindChunk(const char* id, const uint8_t* file, uint32_t length,
                            uint32_t* dataLength)
{
    if (!file || length < IFF_HEADER) return nullptr;
    // The FORM's own length bounds the search, and the file image bounds it.
    uint64_t end = uint64_t(ReadBe32(file + 4)) + 8;
    if (end > length) end = length;
    uint64_t pos = IFF_HEADER;
    for (;;) {
        while (pos < end && file[pos] == 0) ++pos;  // pad byte after an odd chunk
        if (pos + 8 > end) return nullptr;
        uint64_t size = ReadBe32(file + pos + 4);
        if (memcmp(file + pos, id, 4) == 0) {
            // A chunk cut off by the end of the FORM or file is still returned, with its length
            // reduced: 50 bytes announced at offset 88 with end at 100 give 12.
            uint64_t avail = end - (pos + 8);
            if (dataLength) *dataLength = uint32_t(size < avail ? size : avail);
            return file + pos + 8;
        }
        // In 64 bits a huge size moves pos past end and stops the search; in 32 bits a size of
        // 0xFFFFFFF8 would add 0 and loop forever.
        pos += 8 + size;
    }
}

uint32_t IlbmSize(const uint8_t* file, uint32_t length)
{
    uint32_t n = 0;
    const uint8_t* bmhd = IffFindChunk("BMHD", file, length, &n);
    if (!bmhd || n < BMHD_BYTES) return 0;
    return (uint32_t(ReadBe16(bmhd)) << 16) | ReadBe16(bmhd + 2);
}

int32_t IlbmPalette(const uint8_t* file, uint32_t length, uint8_t* out)
{
    uint32_t n = 0;
    const uint8_t* cmap = IffFindChunk("CMAP", file, length, &n);
    if (!cmap) return 0;
    // A trailing partial triple is dropped: 10 bytes give 3 colours. Entries of out beyond the
    // returned count are not touched.
    uint32_t colours = n / 3 < 256 ? n / 3 : 256;
    for (uint32_t i = 0; i < colours * 3; ++i) out[i] = uint8_t(cmap[i] >> 2);
    return int32_t(colours);
}

// One row of rowLen bytes from the BODY at *pos; false when the data ends
// first. Runs that pass the row end are cut there; a literal run still
// consumes all its bytes.
static bool IlbmReadRow(const uint8_t* body, uint32_t size, uint32_t* pos, bool byteRun1,
                        uint32_t rowLen, uint8_t* out)
{
    // Works on a copy of *pos, which is stored back only when the row is complete.
    uint32_t p = *pos;
    if (!byteRun1) {
        if (size - p < rowLen) return false;
        memcpy(out, body + p, rowLen);
        *pos = p + rowLen;
        return true;
    }
    uint32_t made = 0;
    while (made < rowLen) {
        if (p >= size) return false;
        uint8_t n = body[p++];
        if (n < 128) {
            uint32_t count = uint32_t(n) + 1;
            if (size - p < count) return false;
            uint32_t take = count < rowLen - made ? count : rowLen - made;
            memcpy(out + made, body + p, take);
            made += take;
            p += count;
        } else if (n > 128) {
            // Control bytes 129 to 255 repeat the next byte 128 down to 2 times, so 254 gives 3
            // copies. The value 128 enters neither branch and consumes only itself.
            uint32_t count = 257u - n;
            if (p >= size) return false;
            uint32_t take = count < rowLen - made ? count : rowLen - made;
            memset(out + made, body[p++], take);
            made += take;
        }
    }
    *pos = p;
    return true;
}

int32_t IlbmDraw(const Pane* pane, const uint8_t* file, uint32_t length)
{
    uint32_t bmhdLen = 0;
    const uint8_t* bmhd = IffFindChunk("BMHD", file, length, &bmhdLen);
    if (!bmhd || bmhdLen < BMHD_BYTES) return IMAGE_REFUSED;
    bool planar = memcmp(file + 8, "ILBM", 4) == 0;
    uint32_t width = ReadBe16(bmhd), height = ReadBe16(bmhd + 2);
    uint32_t planes = bmhd[8], masking = bmhd[9], compression = bmhd[10];
    int32_t transparent = bmhd[13];
    // A masked picture stores an extra plane per row that rowLen does not count; the width and
    // plane limits keep a row inside the static buffers.
    if (masking == 1 || width > IMAGE_ROW_BYTES || planes > IMAGE_MAX_PLANES) return IMAGE_REFUSED;
    if (!pane) return transparent;

    int64_t paneW = int64_t(pane->x1) - pane->x0 + 1, paneH = int64_t(pane->y1) - pane->y0 + 1;
    if (paneW <= 0 || paneH <= 0) return transparent;
    uint32_t rows = paneH < height ? uint32_t(paneH) : height;
    int32_t columns = int32_t(paneW < width ? paneW : width);

    // Plane rows are padded to 16 bits, so width 20 gives 4 bytes; chunky rows are padded to an
    // even length.
    uint32_t planeBytes = ((width + 15) / 16) * 2;
    uint32_t rowLen = planar ? planeBytes * planes : width + (width & 1);
    uint32_t bodyLen = 0;
    const uint8_t* body = IffFindChunk("BODY", file, length, &bodyLen);
    if (!body) return transparent;

    uint32_t pos = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        // The row is decoded at full width even when the pane is narrower, since the next row
        // starts where this one ends.
        if (!IlbmReadRow(body, bodyLen, &pos, compression == 1, rowLen, IlbmBodyRow)) break;
        const uint8_t* pixels = IlbmBodyRow;
        if (planar) {
            // Cleared first because the planes are ORed in, plane p supplying bit p. Pixel 10 is
            // bit 5 of byte 1 in each plane.
            memset(IlbmPixelRow, 0, width);
            for (uint32_t p = 0; p < planes; ++p) {
                const uint8_t* plane = IlbmBodyRow + p * planeBytes;
                for (uint32_t x = 0; x < width; ++x)
                    IlbmPixelRow[x] |= uint8_t(((plane[x >> 3] >> (7 - (x & 7))) & 1) << p);
            }
            pixels = IlbmPixelRow;
        }
        PaneWriteRow(pane, int32_t(r), pixels, columns);
    }
    return transparent;
}
