/*
 * Encodes pictures of palette indices as IFF, PCX, GIF and BMP files in memory. The IFF and PCX
 * writers compress line by line, while the GIF writer first puts the rows in storage order, runs
 * them through LzwEncode as one stream and then cuts that into blocks. LzwEncode keeps its state
 * in an LzwEncoder, which sends its codes through a CodeWriter. Palettes taken from a picture are
 * brought to 768 bytes, with missing colours black.
 */
#include "tools/writers/image_writers.h"

#include "engine/palette.h"

#include <algorithm>
#include <cstring>

// A repeat is stored as 257 - run and the byte, a literal as its length less one and the bytes: A
// A A B C becomes 254 A 1 B C. Runs stop at 128, so the header byte 128 is never written. A pair
// stays literal, as a repeat would save nothing.
void AppendByteRun1(Bytes* out, const uint8_t* row, uint32_t count)
{
    uint32_t i = 0;
    while (i < count) {
        uint32_t run = 1;
        while (i + run < count && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 3) {
            out->push_back(uint8_t(257 - run));
            out->push_back(row[i]);
            i += run;
            continue;
        }
        // A literal run stops where a repeat of three begins.
        uint32_t n = 0;
        // The first pass cannot break, since a repeat of three at i was taken above; n is
        // therefore at least 1 and the outer loop advances.
        while (i + n < count && n < 128) {
            if (i + n + 2 < count && row[i + n] == row[i + n + 1] && row[i + n] == row[i + n + 2]) break;
            ++n;
        }
        out->push_back(uint8_t(n - 1));
        out->insert(out->end(), row + i, row + i + n);
        i += n;
    }
}

static void PutChunk(Bytes* out, const char* id, const Bytes& data)
{
    out->insert(out->end(), id, id + 4);
    PutBe32(out, uint32_t(data.size()));
    out->insert(out->end(), data.begin(), data.end());
    // Chunks start on even offsets; the pad byte is not counted in the length written above.
    if (data.size() & 1) out->push_back(0);
}

Bytes WriteIff(const Picture& pic, const IffOptions& o)
{
    const uint32_t w = uint32_t(pic.width), h = uint32_t(pic.height);
    Bytes bmhd;
    PutBe16(&bmhd, w);
    PutBe16(&bmhd, h);
    PutBe32(&bmhd, 0);  // x, y position
    bmhd.push_back(o.planar ? o.planes : 8);
    bmhd.push_back(o.masking);
    bmhd.push_back(o.byteRun1 ? 1 : 0);
    bmhd.push_back(0);
    PutBe16(&bmhd, o.transparent);
    bmhd.push_back(10);  // aspect 10:11
    bmhd.push_back(11);
    PutBe16(&bmhd, w);
    PutBe16(&bmhd, h);

    Bytes cmap(pic.rgb);
    cmap.resize(768, 0);

    Bytes body;
    // Plane rows are padded to 16 bits: a width of 17 takes 4 bytes.
    const uint32_t planeBytes = ((w + 15) / 16) * 2;
    const uint32_t chunkyBytes = w + (w & 1);
    Bytes row;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* src = pic.pixels.data() + size_t(y) * w;
        if (o.planar) {
            // One line holds its planes one after another, lowest bit first. Index bits from
            // o.planes upward are lost. Each plane row is packed on its own, so no run crosses
            // into the next.
            for (uint32_t p = 0; p < o.planes; ++p) {
                row.assign(planeBytes, 0);
                for (uint32_t x = 0; x < w; ++x)
                    if ((src[x] >> p) & 1) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
                if (o.byteRun1) AppendByteRun1(&body, row.data(), planeBytes);
                else body.insert(body.end(), row.begin(), row.end());
            }
        } else {
            row.assign(src, src + w);
            row.resize(chunkyBytes, 0);
            if (o.byteRun1) AppendByteRun1(&body, row.data(), chunkyBytes);
            else body.insert(body.end(), row.begin(), row.end());
        }
    }

    Bytes out;
    out.insert(out.end(), {'F', 'O', 'R', 'M', 0, 0, 0, 0});
    const char* type = o.planar ? "ILBM" : "PBM ";
    out.insert(out.end(), type, type + 4);
    PutChunk(&out, "BMHD", bmhd);
    PutChunk(&out, "CMAP", cmap);
    PutChunk(&out, "BODY", body);
    // The length leaves out the "FORM" tag and the length field itself, and is known only now that
    // all chunks are in place.
    uint32_t formLen = uint32_t(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(formLen >> (24 - 8 * i));
    return out;
}

Bytes WritePcx(const Picture& pic)
{
    const uint32_t w = uint32_t(pic.width), h = uint32_t(pic.height);
    const uint32_t lineBytes = w + (w & 1);
    Bytes out(128, 0);
    out[0] = 0x0A;  // manufacturer
    out[1] = 5;     // version with a 256-colour palette
    out[2] = 1;     // run-length encoding
    out[3] = 8;     // bits per pixel
    auto set16 = [&](size_t at, uint32_t v) {
        out[at] = uint8_t(v);
        out[at + 1] = uint8_t(v >> 8);
    };
    // These are the last column and row, not the size, hence the - 1.
    set16(8, w - 1);
    set16(10, h - 1);
    set16(12, 72);
    set16(14, 72);
    out[65] = 1;  // one plane
    set16(66, lineBytes);
    set16(68, 1);  // colour palette
    Bytes line;
    for (uint32_t y = 0; y < h; ++y) {
        line.assign(pic.pixels.begin() + size_t(y) * w, pic.pixels.begin() + size_t(y + 1) * w);
        line.resize(lineBytes, 0);
        // Runs end with the line. A count byte has both top bits set and the length in the other
        // six, so 63 is the limit: three bytes of 7 become C3 07, and a lone C5 becomes C1 C5.
        for (uint32_t i = 0; i < lineBytes;) {
            uint32_t run = 1;
            while (i + run < lineBytes && run < 63 && line[i + run] == line[i]) ++run;
            // Values with both top bits set need a count byte even alone.
            if (run > 1 || (line[i] & 0xC0) == 0xC0) out.push_back(uint8_t(0xC0 | run));
            out.push_back(line[i]);
            i += run;
        }
    }
    // This marker must stand directly before the 768 palette bytes that end the file, because
    // readers look for it 769 bytes from the end.
    out.push_back(0x0C);
    Bytes pal(pic.rgb);
    pal.resize(768, 0);
    out.insert(out.end(), pal.begin(), pal.end());
    return out;
}

namespace {

// Packs codes least significant bit first into 255-byte data sub-blocks.
struct CodeWriter {
    // This is one unbroken stream; WriteGif adds the block lengths.
    Bytes data;
    uint32_t buffer = 0, bits = 0;
    // The code must fit in size bits, or it would spill into the next one. Fewer than 8 bits are
    // left over between calls, so a 12-bit code needs at most 19 bits of the buffer.
    void Put(uint32_t code, uint32_t size)
    {
        buffer |= code << bits;
        bits += size;
        while (bits >= 8) {
            data.push_back(uint8_t(buffer));
            buffer >>= 8;
            bits -= 8;
        }
    }
    void Flush()
    {
        if (bits) data.push_back(uint8_t(buffer));
        buffer = bits = 0;
    }
};

// The encoder keeps the decoder's code size and table count in step with
// its own: the decoder adds each entry one code later than the encoder.
struct LzwEncoder {
    CodeWriter out;
    uint32_t clear, minSize;
    // The decoder's state as it will be after the codes sent so far: its code width, its next free
    // code, and the code count at which the width grows.
    uint32_t decSize = 0, decNext = 0, decLimit = 0;
    bool decHasPrevious = false;
    uint32_t encNext = 0;
    std::vector<int16_t> table;  // (prefix code, byte) -> code, -1 none

    LzwEncoder(uint32_t m) : clear(1u << m), minSize(m), table(4096 * 256, -1) {}

    void Clear()
    {
        // The clear code itself still goes out at the old width, or at the starting width on the
        // first call, when decSize is 0. New entries begin at clear + 2 because clear + 1 ends the
        // stream.
        out.Put(clear, decSize ? decSize : minSize + 1);
        decSize = minSize + 1;
        decNext = clear + 2;
        decLimit = clear * 2;
        decHasPrevious = false;
        encNext = clear + 2;
        std::fill(table.begin(), table.end(), int16_t(-1));
    }
    void Data(uint32_t code)
    {
        out.Put(code, decSize);
        // The first code after a clear adds no entry. With 8-bit pixels decNext starts at 258 and
        // reaches 512 on the 255th code, so the codes after that are 10 bits wide. The width stays
        // at 12 once it gets there.
        if (decHasPrevious && decNext < 4096) {
            ++decNext;
            if (decNext == decLimit && decSize < 12) {
                ++decSize;
                decLimit *= 2;
            }
        }
        decHasPrevious = true;
    }
};

}  // namespace

// Grows the match w while the table knows it with the next pixel added; otherwise sends w, records
// the longer string and restarts from that pixel. Pixels 7 7 7 with m = 8 give clear, 7, 258, end.
// Pixel values must be below 1 << m, or they would be taken for control codes or table entries.
static Bytes LzwEncode(const std::vector<uint8_t>& pixels, uint32_t m, bool clearWhenFull)
{
    LzwEncoder e(m);
    e.Clear();
    if (!pixels.empty()) {
        uint32_t w = pixels[0];
        for (size_t i = 1; i < pixels.size(); ++i) {
            uint8_t k = pixels[i];
            int16_t next = e.table[w * 256 + k];
            if (next >= 0) {
                w = uint32_t(next);
                continue;
            }
            e.Data(w);
            // Once 4096 codes are used, the table either stays as it is or is cleared. Clear must
            // follow Data, since w is a code of the old table.
            if (e.encNext < 4096) e.table[w * 256 + k] = int16_t(e.encNext++);
            else if (clearWhenFull) e.Clear();
            w = k;
        }
        e.Data(w);
    }
    // The last Data call may have widened the codes, so the end code uses the current decSize.
    e.out.Put(e.clear + 1, e.decSize);
    e.out.Flush();
    return e.out.data;
}

Bytes WriteGif(const Picture& pic, const GifOptions& o)
{
    const uint32_t w = uint32_t(pic.width), h = uint32_t(pic.height);
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    PutLe16(&out, w);
    PutLe16(&out, h);
    out.push_back(o.globalTable ? 0xF7 : 0x70);
    out.push_back(o.background);
    out.push_back(0);
    if (o.globalTable) {
        Bytes pal(pic.rgb);
        pal.resize(768, 0);
        out.insert(out.end(), pal.begin(), pal.end());
    }
    out.push_back(0x2C);
    PutLe16(&out, 0);
    PutLe16(&out, 0);
    PutLe16(&out, w);
    PutLe16(&out, h);
    out.push_back(o.interlaced ? 0x40 : 0);

    // Rows in the order they are stored: straight, or the four passes.
    std::vector<uint8_t> ordered;
    ordered.reserve(pic.pixels.size());
    auto addRow = [&](uint32_t y) {
        ordered.insert(ordered.end(), pic.pixels.begin() + size_t(y) * w,
                       pic.pixels.begin() + size_t(y + 1) * w);
    };
    if (o.interlaced) {
        // For a height of 10 the rows are stored as 0 8, 4, 2 6, 1 3 5 7 9.
        static const uint32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int p = 0; p < 4; ++p)
            for (uint32_t y = start[p]; y < h; y += step[p]) addRow(y);
    } else {
        for (uint32_t y = 0; y < h; ++y) addRow(y);
    }

    out.push_back(o.minCodeSize);
    Bytes lzw = LzwEncode(ordered, o.minCodeSize, o.clearWhenFull);
    // A block's length must fit one byte: 600 bytes become blocks of 255, 255 and 90. The zero
    // after the loop ends the list.
    for (size_t i = 0; i < lzw.size(); i += 255) {
        size_t n = lzw.size() - i < 255 ? lzw.size() - i : 255;
        out.push_back(uint8_t(n));
        out.insert(out.end(), lzw.begin() + i, lzw.begin() + i + n);
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

// Here pitch is the distance between source rows and may exceed width; only width bytes of each
// are copied. A null colour table gives an all-black palette.
Bytes WriteBmp8(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch, const uint16_t colours[256]) {
    const uint32_t row = (width + 3) & ~3u;
    const uint32_t offset = 14 + 40 + 256 * 4, size = offset + row * height;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    PutLe32(&b, size);
    PutLe32(&b, 0);
    PutLe32(&b, offset);
    PutLe32(&b, 40);
    PutLe32(&b, width);
    PutLe32(&b, height);
    PutLe16(&b, 1);
    PutLe16(&b, 8);
    PutLe32(&b, 0);
    PutLe32(&b, row * height);
    PutLe32(&b, 2835);
    PutLe32(&b, 2835);
    PutLe32(&b, 256);
    PutLe32(&b, 0);
    for (int i = 0; i < 256; ++i) {
        const uint16_t c = colours ? colours[i] : 0;
        const uint32_t r = (c >> 10) & 31, g = (c >> 5) & 31, bl = c & 31;
        // Repeating the top bits fills the 8-bit range: 31 becomes 255 rather than 248, and 24
        // becomes 198.
        b.push_back(uint8_t(bl << 3 | bl >> 2));
        b.push_back(uint8_t(g << 3 | g >> 2));
        b.push_back(uint8_t(r << 3 | r >> 2));
        b.push_back(0);
    }
    // Rows are stored from the bottom up. The test comes before the decrement, so the unsigned y
    // still visits row 0 and a height of 0 writes nothing.
    for (uint32_t y = height; y-- > 0;) {
        b.insert(b.end(), pixels + size_t(y) * pitch, pixels + size_t(y) * pitch + width);
        b.insert(b.end(), row - width, 0);
    }
    return b;
}
