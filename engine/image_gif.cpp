// LZW-coded GIF pictures: the first image of the file, no extension blocks.
#include <cstring>

#include "engine/byte_read.h"
#include "engine/image.h"

static uint8_t GifRow[IMAGE_ROW_BYTES];

static const uint8_t InterlaceStart[4] = {0, 4, 2, 1};
static const uint8_t InterlaceStep[4] = {8, 8, 4, 2};

enum { GIF_HEADER = 13, GIF_DESCRIPTOR = 10, GIF_MAX_CODE_SIZE = 12 };

// Offset of the image descriptor, or 0 when the file is too short for it.
static uint32_t DescriptorOffset(const uint8_t* file, uint32_t length)
{
    if (!file || length < GIF_HEADER) return 0;
    uint32_t pos = GIF_HEADER;
    if (file[10] & 0x80) pos += 3u << ((file[10] & 7) + 1);
    if (length < pos || length - pos < GIF_DESCRIPTOR) return 0;
    return pos;
}

uint32_t GifSize(const uint8_t* file, uint32_t length)
{
    uint32_t d = DescriptorOffset(file, length);
    if (!d) return 0;
    return (uint32_t(ReadLe16(file + d + 5)) << 16) | ReadLe16(file + d + 7);
}

int32_t GifPalette(const uint8_t* file, uint32_t length, uint8_t* out)
{
    if (!file || length < GIF_HEADER) return 0;
    int32_t colours = 0;
    uint32_t pos = GIF_HEADER;
    if (file[10] & 0x80) {
        uint32_t n = 2u << (file[10] & 7);
        if (length - pos < n * 3) return 0;
        for (uint32_t i = 0; i < n * 3; ++i) out[i] = uint8_t(file[pos + i] >> 2);
        pos += n * 3;
        colours = int32_t(n);
    }
    if (length - pos < GIF_DESCRIPTOR) return colours;
    uint8_t flags = file[pos + 9];
    pos += GIF_DESCRIPTOR;
    if (flags & 0x80) {
        uint32_t n = 2u << (flags & 7);
        if (length - pos < n * 3) return colours;
        for (uint32_t i = 0; i < n * 3; ++i) out[i] = uint8_t(file[pos + i] >> 2);
        colours = int32_t(n);
    }
    return colours;
}

namespace {

// Reads the data sub-blocks of one image as a bit stream.
struct GifReader {
    const uint8_t* file;
    uint32_t length;
    uint32_t pos;
    GifState* s;

    // Next data byte; false at the end of the file or of the sub-blocks.
    bool Byte(uint8_t* out)
    {
        if (s->blockLeft == 0) {
            if (pos >= length || file[pos] == 0) return false;
            s->blockLeft = file[pos++];
        }
        if (pos >= length) return false;
        *out = file[pos++];
        --s->blockLeft;
        return true;
    }

    // Codes are packed least significant bit first.
    bool Code(uint32_t* code)
    {
        while (s->bitCount < s->codeSize) {
            uint8_t b;
            if (!Byte(&b)) return false;
            s->bitBuffer |= uint32_t(b) << s->bitCount;
            s->bitCount = uint16_t(s->bitCount + 8);
        }
        *code = s->bitBuffer & ((1u << s->codeSize) - 1);
        s->bitBuffer >>= s->codeSize;
        s->bitCount = uint16_t(s->bitCount - s->codeSize);
        return true;
    }

    // After the end code: pass over the remaining sub-blocks.
    void SkipBlocks()
    {
        pos += s->blockLeft;
        s->blockLeft = 0;
        while (pos < length && file[pos] != 0) pos += 1u + file[pos];
    }
};

void ResetTable(GifScratch* g)
{
    GifState& s = g->state;
    s.codeSize = uint16_t(s.minCodeSize + 1);
    s.nextCode = uint16_t(s.clearCode + 2);
    s.codeLimit = uint16_t(s.clearCode * 2);
    s.previous = GIF_UNUSED;
    for (uint32_t c = 0; c < GIF_TABLE_SIZE; ++c) {
        bool root = c < s.clearCode;
        g->prefix[c] = root ? GIF_ROOT : GIF_UNUSED;
        g->first[c] = g->last[c] = uint8_t(root ? c : 0);
    }
}

void AddCode(GifScratch* g, uint32_t prefix, uint8_t byte)
{
    GifState& s = g->state;
    if (s.nextCode >= GIF_TABLE_SIZE) return;  // full until the next clear
    g->prefix[s.nextCode] = uint16_t(prefix);
    g->first[s.nextCode] = g->first[prefix];
    g->last[s.nextCode] = byte;
    ++s.nextCode;
    if (s.nextCode == s.codeLimit && s.codeSize < GIF_MAX_CODE_SIZE) {
        ++s.codeSize;
        s.codeLimit = uint16_t(s.codeLimit * 2);
    }
}

// Moves to the next row; false when no row is left (interlace passes done).
bool NextRow(GifState& s)
{
    s.column = 0;
    s.rowLeft = s.width;
    if (!s.interlaced) {
        s.row = uint16_t(s.row + 1 == s.height ? 0 : s.row + 1);
        return true;
    }
    uint32_t row = uint32_t(s.row) + InterlaceStep[s.pass];
    while (row >= s.height) {
        if (++s.pass > 3) return false;
        row = InterlaceStart[s.pass];
    }
    s.row = uint16_t(row);
    return true;
}

// Writes the string of code into the rows; false when decoding must stop.
bool EmitCode(const Pane* pane, GifScratch* g, uint32_t code)
{
    GifState& s = g->state;
    uint32_t depth = 0;
    // Prefixes always point to older codes, so a walk longer than the table
    // or into an unused entry means the table is corrupt.
    while (code != GIF_ROOT) {
        if (code >= GIF_TABLE_SIZE || depth == GIF_TABLE_SIZE || g->prefix[code] == GIF_UNUSED)
            return false;
        g->stack[depth++] = g->last[code];
        code = g->prefix[code];
    }
    while (depth > 0) {
        GifRow[s.column++] = g->stack[--depth];
        if (--s.rowLeft == 0) {
            PaneWriteRow(pane, s.row, GifRow, s.width);
            if (!NextRow(s)) return false;
        }
    }
    return true;
}

}  // namespace

int32_t GifDraw(const Pane* pane, const uint8_t* file, uint32_t length, GifScratch* scratch)
{
    uint32_t d = DescriptorOffset(file, length);
    if (!d || !scratch) return IMAGE_REFUSED;
    int32_t background = file[11];
    GifState& s = scratch->state;
    memset(&s, 0, sizeof s);
    s.width = ReadLe16(file + d + 5);
    s.height = ReadLe16(file + d + 7);
    uint8_t flags = file[d + 9];
    s.interlaced = (flags & 0x40) ? 1 : 0;
    uint32_t pos = d + GIF_DESCRIPTOR;
    if (flags & 0x80) pos += 3u << ((flags & 7) + 1);
    if (s.width == 0 || s.height == 0 || s.width > IMAGE_ROW_BYTES || pos >= length)
        return IMAGE_REFUSED;
    s.minCodeSize = file[pos++];
    if (s.minCodeSize < 1 || s.minCodeSize > 11) return IMAGE_REFUSED;
    s.clearCode = uint16_t(1u << s.minCodeSize);
    s.rowLeft = s.width;
    ResetTable(scratch);

    GifReader in{file, length, pos, &s};
    const uint32_t clear = s.clearCode, end = clear + 1;
    uint32_t code;
    while (in.Code(&code)) {
        if (code == clear) {
            ResetTable(scratch);
            continue;
        }
        if (code == end) {
            in.SkipBlocks();
            break;
        }
        if (code > s.nextCode) break;  // a code that cannot exist yet
        if (code == s.nextCode) {
            // Not yet in the table: previous string plus its own first byte.
            if (s.previous == GIF_UNUSED) break;
            AddCode(scratch, s.previous, scratch->first[s.previous]);
            if (code >= s.nextCode) break;  // the table was full
        } else if (s.previous != GIF_UNUSED) {
            AddCode(scratch, s.previous, scratch->first[code]);
        }
        if (!EmitCode(pane, scratch, code)) break;
        s.previous = uint16_t(code);
    }
    return background;
}
