/*
 * Turns the bytes of a bitmap file into one checked, packed block. OpenDibFile reads the file into
 * memory and passes it to ReadPackedDib, which has ReadDIBBitmapInfo normalise the header and
 * colour table and then appends the pixels. A DibFile carries the read position between these
 * steps, and Take is what checks each read against the end of the data. The palette and offset
 * helpers trust the header they are given, so they are meant for blocks that have passed
 * ReadDIBBitmapInfo.
 */
#include "shell/dib_read.h"

#include <cstdio>
#include <cstring>

#include "engine/byte_read.h"
#include "engine/log.h"

uint32_t DibColorCount(const DibInfoHeader* h)
{
    // A non-zero count wins at any depth, so a 24-bit image with 16 used colours has a 16-entry
    // table.
    if (h->clrUsed) return h->clrUsed;
    switch (h->bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

static bool HasMasks(const DibInfoHeader* h)
{
    // A 108-byte header carries its masks inside itself, so only the 40-byte form has them
    // following it.
    return h->size == DIB_INFO_BYTES && (h->bitCount == 16 || h->bitCount == 32) && h->compression == DIB_BITFIELDS;
}

uint32_t DibColorTableSize(const DibInfoHeader* h)
{
    return HasMasks(h) ? uint32_t(DIB_MASK_BYTES) : 4 * DibColorCount(h);
}

static bool Take(DibFile* f, void* to, size_t n)
{
    // Testing the position first keeps the subtraction from wrapping. A failed read copies nothing
    // and leaves the position unchanged.
    if (f->pos > f->size || f->size - f->pos < n) return false;
    memcpy(to, f->data + f->pos, n);
    f->pos += n;
    return true;
}

static bool ReadError()
{
    LogMessage("Failed ReadDIBBitmapInfo: File read error.\n");
    return false;
}

static bool Refused(const char* what)
{
    LogMessage("Failed ReadDIBBitmapInfo: %s.\n", what);
    return false;
}

static uint64_t StandardImageSize(const DibInfoHeader* h)
{
    const int64_t height = h->height < 0 ? -int64_t(h->height) : int64_t(h->height);
    // Rows are padded to whole 32-bit words: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 =
    // 8 words, so 32 bytes. Height is negated in 64 bits because the lowest 32-bit value has no
    // positive counterpart.
    return (uint64_t(uint32_t(h->width)) * h->bitCount + 31) / 32 * 4 * uint64_t(height);
}

bool ReadDIBBitmapInfo(DibFile* file, std::vector<uint8_t>* block)
{
    block->clear();
    const size_t start = file->pos;
    uint8_t fileHeader[DIB_FILE_HEADER_BYTES];
    if (!Take(file, fileHeader, sizeof fileHeader)) return ReadError();
    // Without the signature these bytes already belong to the info header, so the position goes
    // back and they are read again.
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M') file->pos = start;

    // The header's own size says how much of it there is: a core header is
    // read whole even when fewer than 40 bytes follow it.
    uint8_t raw[DIB_V4_BYTES] = {};
    if (!Take(file, raw, 4)) return ReadError();
    const uint32_t size = ReadLe32(raw);
    // Accepting just these three sizes also keeps the next read inside raw's 108 bytes.
    if (size != DIB_CORE_BYTES && size != DIB_INFO_BYTES && size != DIB_V4_BYTES) return Refused("Unknown header size");
    if (!Take(file, raw + 4, size - 4)) return ReadError();

    DibInfoHeader h = {};
    if (size == DIB_CORE_BYTES) {
        h.size = DIB_INFO_BYTES;
        h.width = ReadLe16(raw + 4);  // unsigned words in a core header
        h.height = ReadLe16(raw + 6);
        h.planes = ReadLe16(raw + 8);
        h.bitCount = ReadLe16(raw + 10);
        // A core header has no colour count. clrUsed is still 0 here, so the depth decides: 8 bits
        // gives 256.
        h.clrUsed = h.clrImportant = DibColorCount(&h);  // from its own bit count
    } else {
        h.size = size;
        h.width = int32_t(ReadLe32(raw + 4));
        h.height = int32_t(ReadLe32(raw + 8));
        h.planes = ReadLe16(raw + 12);
        h.bitCount = ReadLe16(raw + 14);
        h.compression = ReadLe32(raw + 16);
        h.sizeImage = ReadLe32(raw + 20);
        h.xPelsPerMeter = int32_t(ReadLe32(raw + 24));
        h.yPelsPerMeter = int32_t(ReadLe32(raw + 28));
        h.clrUsed = ReadLe32(raw + 32);
        h.clrImportant = ReadLe32(raw + 36);
    }

    const uint16_t bits = h.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return Refused("Unsupported bit count");
    if (h.planes != 1) return Refused("Unsupported planes");
    // A negative height marks a top-down image and is accepted; only its magnitude is limited.
    const int64_t height = h.height < 0 ? -int64_t(h.height) : int64_t(h.height);
    if (h.width <= 0 || h.width > DIB_MAX_SIDE || height == 0 || height > DIB_MAX_SIDE) return Refused("Unsupported size");
    if (h.compression > DIB_BITFIELDS) return Refused("Unsupported compression");
    const uint32_t colours = DibColorCount(&h);
    // This bounds the allocation below, since the count comes straight from the file. A 4-bit
    // image may have at most 16 colours.
    if (colours > 256 || (bits <= 8 && colours > (1u << bits))) return Refused("Unsupported colour count");

    if (h.clrUsed == 0) h.clrUsed = colours;

    const size_t headerBytes = h.size;
    // The 12 mask bytes are reserved whether or not there are masks, so the table fits either way.
    // An 8-bit image with 256 colours takes 40 + 1024 + 12 = 1076 bytes here.
    block->assign(headerBytes + 4 * size_t(colours) + DIB_MASK_BYTES, 0);
    memcpy(block->data(), &h, sizeof h);
    if (size == DIB_V4_BYTES) memcpy(block->data() + DIB_INFO_BYTES, raw + DIB_INFO_BYTES, DIB_V4_BYTES - DIB_INFO_BYTES);
    size_t at = headerBytes;
    if (HasMasks(&h)) {
        if (!Take(file, block->data() + at, DIB_MASK_BYTES)) return block->clear(), ReadError();
        at += DIB_MASK_BYTES;
    }
    for (uint32_t i = 0; i < colours; ++i, at += 4) {
        uint8_t entry[4] = {};
        // Core files store three bytes per colour, other files four; both become four-byte entries
        // in the block.
        if (!Take(file, entry, size == DIB_CORE_BYTES ? 3 : 4)) return block->clear(), ReadError();
        memcpy(block->data() + at, entry, 3);  // blue, green, red; the fourth byte stays 0
        if (size != DIB_CORE_BYTES) (*block)[at + 3] = entry[3];
    }
    // The image size GDI reads: uncompressed images never hold fewer bits
    // than their rows; a compressed stream is bounded by the file.
    const uint64_t standard = StandardImageSize(&h);
    const size_t left = file->size - file->pos;
    uint64_t image = h.sizeImage;
    // For a 10 x 10 image at 24 bits the rows need 320 bytes. A stated size of 0 becomes 320, and
    // a stated 5000 with 400 bytes left becomes 400. If only 100 bytes are left the result is
    // still 320, and ReadPackedDib fills the gap with zeros.
    if (h.compression == 0 || h.compression == DIB_BITFIELDS) {
        if (image > left) image = left;
        if (image < standard) image = standard;
    } else if (image == 0) {
        image = standard;
    } else if (image > left) {
        image = left;
    }
    h.sizeImage = uint32_t(image);  // at most 4096 x 4096 x 4 bytes
    // The header is written again because the image size was not known at the first copy.
    memcpy(block->data(), &h, sizeof h);
    return true;
}

const DibInfoHeader* DibHeader(const std::vector<uint8_t>& packed)
{
    // The vector must hold at least 40 bytes; nothing is checked here.
    return reinterpret_cast<const DibInfoHeader*>(packed.data());
}

size_t DibBitsOffset(const std::vector<uint8_t>& packed)
{
    const DibInfoHeader* h = DibHeader(packed);
    // With 256 colours and a 40-byte header the pixels start at 40 + 1024 = 1064; with masks they
    // start at 40 + 12 = 52.
    return h->size + DibColorTableSize(h);
}

bool ReadPackedDib(const uint8_t* data, size_t size, std::vector<uint8_t>* packed)
{
    DibFile file = {data, size, 0};
    if (!ReadDIBBitmapInfo(&file, packed)) return false;
    // A copy, not a pointer, because the resize below may move the vector's storage.
    const DibInfoHeader h = *DibHeader(*packed);
    const size_t bits = h.size + DibColorTableSize(&h);
    packed->resize(bits + h.sizeImage, 0);
    const size_t have = file.size - file.pos < h.sizeImage ? file.size - file.pos : h.sizeImage;
    memset(packed->data() + bits, 0, h.sizeImage);  // the colour entries read past the masks are not kept
    if (have) memcpy(packed->data() + bits, file.data + file.pos, have);
    return true;
}

bool OpenDibFile(const char* fileName, std::vector<uint8_t>* packed)
{
    packed->clear();
    FILE* f = fopen(fileName, "rb");
    if (!f) {
        LogMessage("Failed OpenDIB: File open error.\n");
        return false;
    }
    // Nothing beyond the largest header, table and image is ever read.
    const size_t most = DIB_FILE_HEADER_BYTES + DIB_V4_BYTES + 4 * 256 + DIB_MASK_BYTES +
                        size_t(DIB_MAX_SIDE) * DIB_MAX_SIDE * 4;
    // Reading stops once the limit is reached, so the vector can pass it by less than one chunk.
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while (bytes.size() < most && (n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(f);
    // An empty file also ends here, after ReadDIBBitmapInfo has logged its own reason, so a bad
    // file leaves two log lines.
    if (!ReadPackedDib(bytes.data(), bytes.size(), packed)) {
        LogMessage("Failed OpenDIB: Read info error.\n");
        return false;
    }
    return true;
}

bool DibPaletteColours(const std::vector<uint8_t>& packed, std::vector<DibColour>* colours)
{
    colours->clear();
    const DibInfoHeader* h = DibHeader(packed);
    const uint32_t n = DibColorCount(h);
    if (n > 0) {
        const size_t table = h->size + (HasMasks(h) ? DIB_MASK_BYTES : 0);
        for (uint32_t i = 0; i < n; ++i) {
            const size_t at = table + 4 * size_t(i);
            DibColour c = {0, 0, 0};
            // Table entries are stored blue, green, red. One that would lie past the end of the
            // block stays black, so the palette keeps its full count.
            if (at + 3 <= packed.size()) c = {packed[at + 2], packed[at + 1], packed[at]};
            colours->push_back(c);
        }
        return true;
    }
    // Images above 8 bits with no table get the fixed cube. Entry 75 is red 3 x 32 = 96, green 1 x
    // 32 = 32, blue 1 x 64 = 64.
    if (h->bitCount <= 8) return false;
    for (uint32_t i = 0; i < 256; ++i)
        colours->push_back({uint8_t((i % 8) * 32), uint8_t(((i / 8) % 8) * 32), uint8_t((i / 64) * 64)});
    return true;
}
