// The bitmap reader over files made by the generator's BMP writer: every
// bit count and header form, the standard image size, the colour counts,
// each refusal and every truncation.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/dib_read.h"
#include "tests/shell/bmp_fixture.h"
#include "tools/writers/bmp_writer.h"

namespace {

// Writes small pictures as bitmap files in memory, reads them back with ReadPackedDib and compares
// the packed result with the picture they came from. Expected works a pixel out from the picture
// and PixelAt digs it out of the packed bytes, so the two agree only if header, colour table and
// rows were laid out correctly. Other tests patch header bytes at fixed offsets or cut files
// short, to pin what is repaired, what is refused and where the needed part of a file ends.
BmpOptions Options(uint16_t bits, uint32_t header, bool fileHeader)
{
    BmpOptions o;
    o.bits = bits;
    o.headerSize = header;
    o.fileHeader = fileHeader;
    return o;
}

// The pixel (x, y), y from the top, of a packed bitmap as an index (up to 8
// bits) or as 0xRRGGBB.
uint32_t PixelAt(const std::vector<uint8_t>& packed, int32_t x, int32_t y)
{
    const DibInfoHeader* h = DibHeader(packed);
    const int32_t height = h->height < 0 ? -h->height : h->height;
    // A positive height means the bottom row is stored first: with height 5, y 0 is stored row 4.
    // A negative height stores the top row first.
    const int32_t row = h->height < 0 ? y : height - 1 - y;
    const uint32_t rowBytes = BmpRowBytes(h->width, h->bitCount);
    const uint8_t* p = packed.data() + DibBitsOffset(packed) + size_t(row) * rowBytes;
    const uint32_t bits = h->bitCount;
    if (bits <= 8) {
        const uint32_t bit = uint32_t(x) * bits;
        // The leftmost pixel sits in the highest bits of a byte. Example: at 4 bits x 3 starts at
        // bit 12, so byte 1 is shifted by 8 - 4 - 4 = 0 and its low half is taken; at 1 bit x 10
        // is byte 1 shifted by 5.
        return (p[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
    }
    // Colour bytes are stored blue, green, red, so the third byte becomes the top of the result.
    if (bits == 24) return uint32_t(p[3 * x + 2]) << 16 | uint32_t(p[3 * x + 1]) << 8 | p[3 * x];
    if (bits == 32) return (uint32_t(p[4 * x + 2]) << 16 | uint32_t(p[4 * x + 1]) << 8 | p[4 * x]);
    const uint32_t v = uint32_t(p[2 * x]) | uint32_t(p[2 * x + 1]) << 8;
    return v;  // 16 bits: the word as written
}

uint32_t Expected(const Picture& pic, const BmpOptions& o, int32_t x, int32_t y)
{
    const uint8_t i = pic.pixels[size_t(y) * pic.width + x];
    const uint32_t r = pic.rgb[3 * i], g = pic.rgb[3 * i + 1], b = pic.rgb[3 * i + 2];
    if (o.bits <= 8) return i;
    // With bit fields the word is 5-6-5, without them 5-5-5. Pure red of 255 gives 31 << 11 =
    // 0xF800 in the first form and 31 << 10 = 0x7C00 in the second.
    if (o.bits == 16) return o.bitFields ? (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3) : (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    return r << 16 | g << 8 | b;
}

TEST(DibRead, EveryBitCountAndHeaderFormReadsPixelForPixel)
{
    struct Case {
        uint16_t bits;
        uint32_t header;
        bool fileHeader, bitFields, topDown;
        // 0 leaves the count to the bit depth; 20 at 8 bits gives a table of 20 * 4 = 80 bytes.
        uint32_t used;
        uint32_t tableBytes;  // colour table size of the packed header
    } cases[] = {
        {1, 40, true, false, false, 0, 8},     {4, 40, true, false, false, 0, 64},
        {8, 40, true, false, false, 0, 1024},  {8, 40, false, false, false, 0, 1024},
        {8, 40, true, false, true, 0, 1024},   {8, 40, true, false, false, 20, 80},
        {24, 40, true, false, false, 0, 0},    {24, 40, false, false, false, 3, 12},
        {16, 40, true, false, false, 0, 0},    {16, 40, true, true, false, 0, 12},
        {32, 40, true, true, false, 0, 12},    {32, 40, true, false, false, 0, 0},
        {1, 12, true, false, false, 0, 8},     {4, 12, false, false, false, 0, 64},
        {8, 12, true, false, false, 0, 1024},  {24, 12, true, false, false, 0, 0},
        {8, 108, true, false, false, 0, 1024}, {16, 108, false, true, false, 0, 0},
        {32, 108, true, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, header " << c.header << (c.fileHeader ? " with" : " without")
                                        << " file header, bit fields " << c.bitFields);
        const uint32_t colours = c.bits <= 8 ? (c.used ? c.used : 1u << c.bits) : 256;
        // A width of 13 leaves a partly used last byte at 1 and 4 bits and needs row padding at
        // depths below 32, so a mistake in either shows up as a wrong pixel.
        Picture pic = BmpFixture(13, 5, colours);
        BmpOptions o = Options(c.bits, c.header, c.fileHeader);
        o.bitFields = c.bitFields;
        o.topDown = c.topDown;
        o.usedColours = c.used;
        std::vector<uint8_t> packed;
        Bytes file = WriteBmp(pic, o);
        ASSERT_TRUE(ReadPackedDib(file.data(), file.size(), &packed));
        const DibInfoHeader* h = DibHeader(packed);
        // A 12-byte core header comes out as a 40-byte one, and its 3-byte colours as 4-byte
        // entries; that is why the core rows of the table expect 8, 64 and 1024 bytes.
        EXPECT_EQ(h->size, c.header == 108 ? 108u : 40u);
        EXPECT_EQ(h->width, 13);
        EXPECT_EQ(h->bitCount, c.bits);
        EXPECT_EQ(DibColorTableSize(h), c.tableBytes);
        EXPECT_EQ(h->sizeImage, BmpRowBytes(13, c.bits) * 5);
        // Header, table and pixels follow each other without gaps. For 13 x 5 at 8 bits that is 40
        // + 1024 + 16 * 5 = 1144 bytes.
        EXPECT_EQ(packed.size(), h->size + c.tableBytes + h->sizeImage);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 13; ++x) ASSERT_EQ(PixelAt(packed, x, y), Expected(pic, o, x, y)) << x << "," << y;
        std::vector<DibColour> palette;
        const bool made = DibPaletteColours(packed, &palette);
        if (c.bits <= 8 || c.used) {
            ASSERT_TRUE(made);
            ASSERT_EQ(palette.size(), c.used ? c.used : colours);
            for (size_t i = 0; i < palette.size(); ++i) {
                if (c.bitFields && c.header == 40) break;  // the masks stand where a table would
                EXPECT_EQ(palette[i].red, pic.rgb[3 * i]);
                EXPECT_EQ(palette[i].green, pic.rgb[3 * i + 1]);
                EXPECT_EQ(palette[i].blue, pic.rgb[3 * i + 2]);
            }
        } else {
            // No table above 8 bits: the 256-entry colour cube.
            ASSERT_TRUE(made);
            ASSERT_EQ(palette.size(), 256u);
            // The cube has 8 reds, 8 greens and 4 blues, red changing fastest. Entry 77 has red 5
            // * 32 = 160, green 1 * 32 = 32 and blue 1 * 64 = 64.
            for (uint32_t i : {0u, 1u, 9u, 77u, 255u}) {
                EXPECT_EQ(palette[i].red, (i % 8) * 32);
                EXPECT_EQ(palette[i].green, ((i / 8) % 8) * 32);
                EXPECT_EQ(palette[i].blue, (i / 64) * 64);
            }
        }
    }
}

TEST(DibRead, StandardSizeAndColourCounts)
{
    // 10 x 3 at 24 bits with image size 0: rows of 32 bytes, 96 in all.
    BmpOptions o = Options(24, 40, true);
    // The writer leaves the size field at 0, so the reader has to work it out from the padded
    // rows.
    o.imageSizeInHeader = false;
    Bytes file = WriteBmp(BmpFixture(10, 3, 256), o);
    std::vector<uint8_t> packed;
    ASSERT_TRUE(ReadPackedDib(file.data(), file.size(), &packed));
    EXPECT_EQ(DibHeader(packed)->sizeImage, 96u);

    // 4 bits with 0 used colours: 16 entries, and the header says so.
    file = WriteBmp(BmpFixture(7, 2, 16), Options(4, 40, true));
    ASSERT_TRUE(ReadPackedDib(file.data(), file.size(), &packed));
    EXPECT_EQ(DibHeader(packed)->clrUsed, 16u);
    std::vector<DibColour> palette;
    ASSERT_TRUE(DibPaletteColours(packed, &palette));
    EXPECT_EQ(palette.size(), 16u);

    // A core header's colour count comes from its own bit count.
    file = WriteBmp(BmpFixture(7, 2, 2), Options(1, 12, true));
    ASSERT_TRUE(ReadPackedDib(file.data(), file.size(), &packed));
    EXPECT_EQ(DibHeader(packed)->clrUsed, 2u);
    // A core header has no compression field, so the converted header must state 0 itself.
    EXPECT_EQ(DibHeader(packed)->compression, 0u);

    struct Count {
        uint16_t bits;
        uint32_t used, expected;
    } counts[] = {{1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {16, 0, 0}, {24, 0, 0}, {32, 0, 0}, {8, 7, 7}, {24, 5, 5}};
    // With no count given, up to 8 bits means a full table and more bits mean none; a given count
    // is used as it stands, as with 5 at 24 bits.
    for (const Count& c : counts) {
        DibInfoHeader h = {};
        h.size = 40;
        h.bitCount = c.bits;
        h.clrUsed = c.used;
        EXPECT_EQ(DibColorCount(&h), c.expected) << c.bits << " bits, " << c.used << " used";
        EXPECT_EQ(DibColorTableSize(&h), 4 * c.expected);
    }
    // Compression 3 puts three 4-byte masks behind a 40-byte header, which are counted as table
    // space. A 108-byte header carries the masks inside itself, so nothing is added.
    DibInfoHeader masks = {40, 1, 1, 1, 16, 3, 0, 0, 0, 0, 0};
    EXPECT_EQ(DibColorTableSize(&masks), 12u);
    masks.size = 108;
    EXPECT_EQ(DibColorTableSize(&masks), 0u);
}

TEST(DibRead, AShortImageIsZeroFilledAndAnUncompressedOneNeverUndersized)
{
    Picture pic = BmpFixture(9, 4, 256);
    Bytes file = WriteBmp(pic, Options(8, 40, true));
    // File header, info header and 256 colours of 4 bytes put the first pixel at offset 1078.
    const size_t bits = 14 + 40 + 1024;
    Bytes cut(file.begin(), file.begin() + bits + 5);
    std::vector<uint8_t> packed;
    ASSERT_TRUE(ReadPackedDib(cut.data(), cut.size(), &packed));
    const size_t at = DibBitsOffset(packed);
    // Rows of 9 bytes are padded to 12, so four rows take 48 bytes although just 5 were in the
    // file.
    ASSERT_EQ(packed.size(), at + 12 * 4);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(packed[at + i], file[bits + i]);
    for (size_t i = 5; i < 48; ++i) EXPECT_EQ(packed[at + i], 0) << i;

    // A header claiming 1 byte of image still holds the rows GDI reads.
    file[14 + 20] = 1, file[14 + 21] = file[14 + 22] = file[14 + 23] = 0;
    ASSERT_TRUE(ReadPackedDib(file.data(), file.size(), &packed));
    // The claimed size is raised to what the four rows need.
    EXPECT_EQ(DibHeader(packed)->sizeImage, 48u);
    // And one claiming 4 GB holds no more than the file has.
    file[14 + 20] = file[14 + 21] = file[14 + 22] = file[14 + 23] = 0xFF;
    ASSERT_TRUE(ReadPackedDib(file.data(), file.size(), &packed));
    EXPECT_EQ(DibHeader(packed)->sizeImage, 48u);
}

TEST(DibRead, RefusesWhatGdiCannotDrawOrMemoryCannotHold)
{
    struct Refusal {
        const char* what;
        size_t at;  // offset in the info header
        uint32_t value;
        int bytes;
    } refusals[] = {
        {"header size 20", 0, 20, 4},        {"header size 64", 0, 64, 4},
        {"bit count 2", 14, 2, 2},           {"bit count 0", 14, 0, 2},
        {"bit count 48", 14, 48, 2},         {"planes 0", 12, 0, 2},
        {"planes 2", 12, 2, 2},              {"width 0", 4, 0, 4},
        {"width 4097", 4, 4097, 4},          {"negative width", 4, 0xFFFFFFF0u, 4},
        {"height 0", 8, 0, 4},               {"height 4097", 8, 4097, 4},
        {"height -4097", 8, uint32_t(-4097), 4}, {"height -2^31", 8, 0x80000000u, 4},
        {"compression 4", 16, 4, 4},         {"compression 5", 16, 5, 4},
        {"257 colours", 32, 257, 4},         {"4 billion colours", 32, 0xFFFFFFFFu, 4},
    };
    Bytes good = WriteBmp(BmpFixture(6, 3, 256), Options(8, 40, true));
    for (const Refusal& r : refusals) {
        Bytes file = good;
        // Writes the value low byte first into a fresh copy of the good file, so a refusal comes
        // from this one field. Width 4097 is 0x1001 and becomes 01 10 00 00 at file offset 18.
        for (int i = 0; i < r.bytes; ++i) file[14 + r.at + i] = uint8_t(r.value >> (8 * i));
        std::vector<uint8_t> packed;
        EXPECT_FALSE(ReadPackedDib(file.data(), file.size(), &packed)) << r.what;
        EXPECT_TRUE(packed.empty()) << r.what;
    }
    // More colours than the bit count holds.
    BmpOptions o = Options(1, 40, true);
    // One bit can index two colours and four bits sixteen, so 3 and 17 are each one too many.
    o.usedColours = 3;
    Bytes three = WriteBmp(BmpFixture(6, 3, 2), o);
    std::vector<uint8_t> packed;
    EXPECT_FALSE(ReadPackedDib(three.data(), three.size(), &packed));
    o = Options(4, 40, false);
    o.usedColours = 17;
    Bytes many = WriteBmp(BmpFixture(6, 3, 16), o);
    EXPECT_FALSE(ReadPackedDib(many.data(), many.size(), &packed));
    // The largest picture still reads (4096 x 4096 at 1 bit, from a short file).
    Bytes big = WriteBmp(BmpFixture(8, 1, 2), Options(1, 40, true));
    // Sets width and height to 0x1000 = 4096, the last size accepted. The pixel data stays that of
    // an 8 x 1 picture, so nearly the whole image is filled in by the reader.
    big[14 + 4] = 0, big[14 + 5] = 0x10, big[14 + 8] = 0, big[14 + 9] = 0x10;
    ASSERT_TRUE(ReadPackedDib(big.data(), big.size(), &packed));
    EXPECT_EQ(DibHeader(packed)->sizeImage, 512u * 4096);
}

TEST(DibRead, EveryTruncationOfTheHeaderPartFails)
{
    struct Form {
        uint16_t bits;
        uint32_t header;
        bool fileHeader, bitFields;
    } forms[] = {{8, 40, true, false}, {4, 12, true, false}, {1, 12, false, false},
                 {16, 40, true, true}, {32, 108, true, true}, {8, 108, false, false}};
    for (const Form& f : forms) {
        BmpOptions o = Options(f.bits, f.header, f.fileHeader);
        o.bitFields = f.bitFields;
        Bytes file = WriteBmp(BmpFixture(5, 2, f.bits <= 8 ? 1u << f.bits : 256), o);
        const uint32_t colours = f.bits <= 8 ? 1u << f.bits : 0;
        // This is the smallest length that must read. Example: 4 bits with a core header needs 14
        // + 12 + 3 * 16 = 74 bytes; 16 bits with masks needs 14 + 40 + 12 = 66.
        const size_t headerPart = (f.fileHeader ? 14 : 0) + f.header + (f.bitFields && f.header == 40 ? 12 : 0) +
                                  (f.header == 12 ? 3 : 4) * colours;
        for (size_t n = 0; n < headerPart; ++n) {
            std::vector<uint8_t> packed;
            EXPECT_FALSE(ReadPackedDib(file.data(), n, &packed)) << f.bits << " bits, header " << f.header << ", cut at " << n;
        }
        // From here on missing pixels are no error: even with none of them the packed bitmap has
        // its full size.
        for (size_t n = headerPart; n <= file.size(); ++n) {
            std::vector<uint8_t> packed;
            ASSERT_TRUE(ReadPackedDib(file.data(), n, &packed)) << "cut at " << n;
            EXPECT_EQ(packed.size(), DibBitsOffset(packed) + BmpRowBytes(5, f.bits) * 2);
        }
    }
}

TEST(DibRead, OpenDibFileReadsAFileAndFailsOnAMissingOne)
{
    Bytes file = WriteBmp(BmpFixture(3, 3, 16), Options(4, 40, true));
    ASSERT_TRUE(WriteFileBytes("dib_open.bmp", file));
    std::vector<uint8_t> packed;
    ASSERT_TRUE(OpenDibFile("dib_open.bmp", &packed));
    EXPECT_EQ(DibHeader(packed)->width, 3);
    EXPECT_FALSE(OpenDibFile("dib_missing.bmp", &packed));
    // The vector still held the first picture, so a failed open has to empty it rather than leave
    // old pixels behind.
    EXPECT_TRUE(packed.empty());
    // A file of no bytes exists and opens, yet has no header to read.
    ASSERT_TRUE(WriteFileBytes("dib_empty.bmp", Bytes()));
    EXPECT_FALSE(OpenDibFile("dib_empty.bmp", &packed));
}

}  // namespace
