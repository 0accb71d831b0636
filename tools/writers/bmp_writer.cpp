/*
 * Builds a bitmap in one pass: the sizes and the pixel offset are worked out first, so headers,
 * masks, colour table and rows can be appended in file order with nothing patched afterwards.
 * WriteBmp drives it, BmpRowBytes gives the padded row length it relies on, and PutRgb turns a
 * palette index into a direct colour for depths above 8 bits. The picture is only read, and must
 * hold width times height indices.
 */
#include "tools/writers/bmp_writer.h"

// Rounds the row's bits up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32
// = 3 words, 12 bytes. The 64-bit product keeps a wide row from overflowing before the division.
uint32_t BmpRowBytes(int32_t width, uint16_t bits)
{
    return uint32_t((uint64_t(uint32_t(width)) * bits + 31) / 32 * 4);
}

static void PutRgb(Bytes* out, const Picture& p, uint32_t index, uint16_t bits, bool bitFields)
{
    // An index past the end of the rgb table keeps these zeros and is written as black.
    uint32_t r = 0, g = 0, b = 0;
    if (p.rgb.size() >= 3 * (index + 1)) {
        r = p.rgb[3 * index];
        g = p.rgb[3 * index + 1];
        b = p.rgb[3 * index + 2];
    }
    if (bits == 24) {
        out->push_back(uint8_t(b));
        out->push_back(uint8_t(g));
        out->push_back(uint8_t(r));
    } else if (bits == 32) {
        PutLe32(out, (r << 16) | (g << 8) | b);
    } else if (bitFields) {
        // Green keeps six bits here and five below: colour 255, 128, 0 becomes 0xFC00 with bit
        // fields and 0x7E00 without.
        PutLe16(out, ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    } else {
        PutLe16(out, ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    }
}

Bytes WriteBmp(const Picture& picture, const BmpOptions& o)
{
    const uint16_t bits = o.bits;
    const bool masks = o.bitFields && (bits == 16 || bits == 32);
    uint32_t colours = o.usedColours;
    if (colours == 0 && bits <= 8) colours = 1u << bits;
    const uint32_t entryBytes = o.headerSize == 12 ? 3 : 4;
    const uint32_t rowBytes = BmpRowBytes(picture.width, bits);
    const uint32_t imageBytes = rowBytes * uint32_t(picture.height);
    // A 40-byte header is followed by the masks as extra bytes; a 108-byte header holds them
    // inside itself, so they must not be counted twice in the pixel offset.
    const uint32_t maskBytes = masks && o.headerSize == 40 ? 12 : 0;
    const uint32_t offset = (o.fileHeader ? 14 : 0) + o.headerSize + maskBytes + entryBytes * colours;
    uint32_t rMask = 0, gMask = 0, bMask = 0;
    if (masks) {
        rMask = bits == 32 ? 0xFF0000 : 0xF800;
        gMask = bits == 32 ? 0x00FF00 : 0x07E0;
        bMask = bits == 32 ? 0x0000FF : 0x001F;
    }

    Bytes out;
    if (o.fileHeader) {
        out.push_back('B');
        out.push_back('M');
        PutLe32(&out, offset + imageBytes);
        PutLe32(&out, 0);
        PutLe32(&out, offset);
    }
    PutLe32(&out, o.headerSize);
    int32_t height = o.topDown ? -picture.height : picture.height;
    if (o.headerSize == 12) {
        PutLe16(&out, uint32_t(picture.width));
        PutLe16(&out, uint32_t(height));
        PutLe16(&out, 1);
        PutLe16(&out, bits);
    } else {
        PutLe32(&out, uint32_t(picture.width));
        PutLe32(&out, uint32_t(height));
        PutLe16(&out, 1);
        PutLe16(&out, bits);
        PutLe32(&out, masks ? 3 : 0);
        PutLe32(&out, o.imageSizeInHeader ? imageBytes : 0);
        PutLe32(&out, 2835);  // 72 dots per inch
        PutLe32(&out, 2835);
        PutLe32(&out, o.usedColours);
        PutLe32(&out, 0);
        if (o.headerSize == 108) {
            PutLe32(&out, rMask);
            PutLe32(&out, gMask);
            PutLe32(&out, bMask);
            PutLe32(&out, 0);            // alpha mask
            PutLe32(&out, 0x73524742);   // colour space "sRGB"
            out.resize(out.size() + 48, 0);  // end points and gamma
        } else if (maskBytes) {
            PutLe32(&out, rMask);
            PutLe32(&out, gMask);
            PutLe32(&out, bMask);
        }
    }
    for (uint32_t i = 0; i < colours; ++i) {
        const bool have = picture.rgb.size() >= 3 * (i + 1);
        out.push_back(have ? picture.rgb[3 * i + 2] : 0);
        out.push_back(have ? picture.rgb[3 * i + 1] : 0);
        out.push_back(have ? picture.rgb[3 * i] : 0);
        if (entryBytes == 4) out.push_back(0);
    }
    for (int32_t n = 0; n < picture.height; ++n) {
        const int32_t y = o.topDown ? n : picture.height - 1 - n;
        const size_t start = out.size();
        const uint8_t* row = picture.pixels.data() + size_t(y) * size_t(picture.width);
        if (bits <= 8) {
            // The row is zeroed first because the pixels are ORed in; this also clears the
            // padding.
            out.resize(start + rowBytes, 0);
            for (int32_t x = 0; x < picture.width; ++x) {
                const uint32_t bit = uint32_t(x) * bits;
                // The leftmost pixel takes the highest bits: at 4 bits, x = 0 is shifted by 4 and
                // x = 1 by 0 within the same byte.
                const uint32_t shift = 8 - bits - bit % 8;
                out[start + bit / 8] |= uint8_t((row[x] & ((1u << bits) - 1)) << shift);
            }
        } else {
            for (int32_t x = 0; x < picture.width; ++x) PutRgb(&out, picture, row[x], bits, masks);
            out.resize(start + rowBytes, 0);
        }
    }
    return out;
}
