// Pictures written by the generator's writers and read back by the decoders.
#include <gtest/gtest.h>

#include <string>

#include "engine/image.h"
#include "tests/engine/canvas.h"
#include "tools/writers/image_writers.h"

namespace {

// Deterministic test picture: a gradient with noise, colours below `colours`.
Picture MakePicture(int32_t w, int32_t h, uint32_t colours, uint32_t seed)
{
    Picture p;
    p.width = w;
    p.height = h;
    p.pixels.resize(size_t(w) * h);
    uint32_t s = seed;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps, so the sequence depends only on the seed. Noise is added
            // only when bits 24 and 25 of s are both zero; otherwise the pixel is x / 5 + y before
            // the modulo, which gives runs of five: on row 2, columns 5 to 9 hold 3.
            s = s * 1664525u + 1013904223u;
            // Runs of equal pixels for the run-length coders, noise for LZW.
            uint32_t v = ((x / 5) + y + ((s >> 24) & 3 ? 0 : (s >> 16))) % colours;
            p.pixels[size_t(y) * w + x] = uint8_t(v);
        }
    // 256 entries of three bytes. The value i * 7 wraps at 256, and the palette tests below work
    // out the same formula again, so the two must change together.
    p.rgb.resize(768);
    for (int i = 0; i < 768; ++i) p.rgb[i] = uint8_t(i * 7);
    return p;
}

// SizeOf and Draw treat whatever is neither PCX nor accepted by IsGif as an IFF file. A new kind
// therefore needs a case in Encode and, if it is a GIF, a place in IsGif.
enum Kind { PBM_RAW, PBM_RLE, ILBM_RAW, ILBM_RLE, ILBM_4_PLANES, PCX, GIF, GIF_INTERLACED, GIF_SMALL_CODES };

// The colour count must fit the bits the kind can store: 16 for four planes, 4 for two-bit GIF
// codes. A larger count would make pixels the file cannot hold.
struct Case {
    const char* name;
    Kind kind;
    uint32_t colours;
};

// The name becomes the suffix of the test's name, so it must be unique and made of letters, digits
// and underscores.
const Case kCases[] = {
    {"pbm", PBM_RAW, 256},         {"pbm_byterun1", PBM_RLE, 256},
    {"ilbm", ILBM_RAW, 256},       {"ilbm_byterun1", ILBM_RLE, 256},
    {"ilbm_4_planes", ILBM_4_PLANES, 16}, {"pcx", PCX, 256},
    {"gif", GIF, 256},             {"gif_interlaced", GIF_INTERLACED, 256},
    {"gif_2_bit_codes", GIF_SMALL_CODES, 4},
};

// Starts from the writers' default options and changes only what the kind calls for. PBM_RLE and
// ILBM_RLE leave byteRun1 alone, so they cover compression only while it is on by default.
Bytes Encode(const Picture& p, Kind k)
{
    IffOptions iff;
    GifOptions gif;
    switch (k) {
    case PBM_RAW: iff.byteRun1 = false; return WriteIff(p, iff);
    case PBM_RLE: return WriteIff(p, iff);
    case ILBM_RAW: iff.planar = true; iff.byteRun1 = false; return WriteIff(p, iff);
    case ILBM_RLE: iff.planar = true; return WriteIff(p, iff);
    case ILBM_4_PLANES: iff.planar = true; iff.planes = 4; return WriteIff(p, iff);
    case PCX: return WritePcx(p);
    case GIF: return WriteGif(p, gif);
    case GIF_INTERLACED: gif.interlaced = true; return WriteGif(p, gif);
    case GIF_SMALL_CODES: gif.minCodeSize = 2; return WriteGif(p, gif);
    }
    return {};
}

bool IsGif(Kind k) { return k == GIF || k == GIF_INTERLACED || k == GIF_SMALL_CODES; }

// The size comes back packed, width in the high 16 bits and height in the low 16: 37 x 45 is
// 0x0025002D.
uint32_t SizeOf(Kind k, const ExactFile& f)
{
    if (k == PCX) return PcxSize(f.data.get(), f.length);
    if (IsGif(k)) return GifSize(f.data.get(), f.length);
    return IlbmSize(f.data.get(), f.length);
}

int32_t Draw(Kind k, const Pane* pane, const ExactFile& f)
{
    // One scratch serves all calls, so a decode starts with whatever the previous picture, whole
    // or truncated, left in it and must not depend on that.
    static GifScratch scratch;
    if (k == PCX) return PcxDraw(pane, f.data.get(), f.length);
    if (IsGif(k)) return GifDraw(pane, f.data.get(), f.length, &scratch);
    return IlbmDraw(pane, f.data.get(), f.length);
}

class ImageRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(ImageRoundTrip, DecodesEveryPixelAndTheSize)
{
    const Case& c = GetParam();
    // Odd sizes catch row padding faults; 45 rows cover all interlace passes.
    for (int32_t w : {1, 37, 64}) {
        Picture p = MakePicture(w, 45, c.colours, 7u + uint32_t(w));
        ExactFile f(Encode(p, c.kind));
        EXPECT_EQ(SizeOf(c.kind, f), (uint32_t(w) << 16) | 45u) << w;
        // The Window is larger than the pane on all sides: three columns left and right, two rows
        // above and four below. A write past an edge lands there and OnlyInside reports it.
        Canvas canvas(w + 6, 51);
        Pane pane = canvas.MakePane(3, 2, 3 + w - 1, 2 + 44);
        Draw(c.kind, &pane, f);
        for (int32_t y = 0; y < 45; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_EQ(canvas.At(3 + x, 2 + y), p.pixels[size_t(y) * w + x]) << w << " " << x << "," << y;
        EXPECT_TRUE(canvas.OnlyInside(3, 2, 3 + w - 1, 2 + 44));
    }
}

TEST_P(ImageRoundTrip, ClipsToAPaneSmallerThanThePicture)
{
    const Case& c = GetParam();
    Picture p = MakePicture(40, 30, c.colours, 99);
    ExactFile f(Encode(p, c.kind));
    Canvas canvas(50, 50);
    // The pane's left part hangs off the Window: pane column 2 is Window column 0.
    Pane pane = canvas.MakePane(-2, 5, 9, 14);
    Draw(c.kind, &pane, f);
    // The pane is 12 x 10, so only the picture's top left corner shows. Its columns 0 and 1 fall
    // left of the Window, and columns 2 to 11 land on Window columns 0 to 9.
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 2; x < 12; ++x) ASSERT_EQ(canvas.At(x - 2, 5 + y), p.pixels[size_t(y) * 40 + x]);
    EXPECT_TRUE(canvas.OnlyInside(0, 5, 9, 14));
}

TEST_P(ImageRoundTrip, EveryTruncationStaysInsideFileAndPane)
{
    const Case& c = GetParam();
    Picture p = MakePicture(21, 9, c.colours, 3);
    Bytes bytes = Encode(p, c.kind);
    // Tries each prefix from the empty file up to one byte short of the whole.
    for (size_t n = 0; n < bytes.size(); ++n) {
        ExactFile f(bytes, n);
        Canvas canvas(30, 20);
        Pane pane = canvas.MakePane(4, 4, 4 + 20, 4 + 8);
        // Results are ignored here and in the next call, since a cut file may be refused or drawn
        // in part. What counts is that nothing outside the pane changes.
        SizeOf(c.kind, f);
        Draw(c.kind, &pane, f);
        ASSERT_TRUE(canvas.OnlyInside(4, 4, 24, 12)) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImageRoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Noise leaves the LZW table little to reuse, so a 256 x 200 picture runs
// through many more than 4096 codes.
TEST(GifLzw, PastFourThousandCodesWithAndWithoutClearCodes)
{
    Picture p;
    p.width = 256;
    p.height = 200;
    p.pixels.resize(256 * 200);
    uint32_t s = 12345;
    for (auto& px : p.pixels) {
        s = s * 1103515245u + 12345u;
        px = uint8_t(s >> 16);
    }
    for (bool clearWhenFull : {true, false}) {
        GifOptions o;
        o.clearWhenFull = clearWhenFull;
        Bytes bytes = WriteGif(p, o);
        // LZW codes in a GIF have at most 12 bits, so more than 12288 bytes, less some 800 of
        // headers and palette, hold over 7000 codes. That is enough to fill the 4096-entry table.
        ASSERT_GT(bytes.size(), 3u * 4096u);
        ExactFile f(bytes);
        Canvas canvas(256, 200);
        Pane pane = canvas.Whole();
        static GifScratch scratch;
        GifDraw(&pane, f.data.get(), f.length, &scratch);
        // The Window has the picture's exact size, so its rows lie end to end and one comparison
        // covers them all.
        EXPECT_EQ(0, memcmp(canvas.pixels.get(), p.pixels.data(), p.pixels.size())) << clearWhenFull;
        // Without clears the table ends full; with them it restarted.
        if (!clearWhenFull) {
            EXPECT_EQ(scratch.state.nextCode, 4096);
        }
        else EXPECT_LT(scratch.state.nextCode, 4096);
    }
}

TEST(GifLzw, InterlacedRowsArriveInPassOrder)
{
    // Rows stored as 0..9 in order; marking the file interlaced sends the
    // k-th stored row to the k-th row of the pass order.
    Picture p;
    p.width = 3;
    p.height = 10;
    for (int y = 0; y < 10; ++y) p.pixels.insert(p.pixels.end(), 3, uint8_t(y));
    Bytes bytes = WriteGif(p, GifOptions());
    // The descriptor follows the 13-byte header and the 768-byte colour table, and its byte 9
    // holds the flags; 0x40 is the interlace bit. The stored rows stay as they were, so only the
    // decoder's placing of them changes.
    bytes[13 + 768 + 9] |= 0x40;
    ExactFile f(bytes);
    Canvas canvas(3, 10);
    Pane pane = canvas.Whole();
    static GifScratch scratch;
    EXPECT_EQ(GifDraw(&pane, f.data.get(), f.length, &scratch), 0);
    // For ten rows the passes are 0 and 8, then 4, then 2 and 6, then the odd rows.
    const int order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(canvas.At(1, order[k]), k) << k;
}

TEST(GifLzw, ReturnsTheBackgroundAndSkipsTheGlobalTable)
{
    Picture p = MakePicture(5, 4, 256, 1);
    GifOptions o;
    o.background = 77;
    Bytes bytes = WriteGif(p, o);
    // The top bit announces a global table, and the low three bits, 7, give it 2 to the power 8
    // entries.
    ASSERT_EQ(bytes[10], 0xF7);
    ASSERT_EQ(bytes[13 + 768], 0x2C);  // the descriptor right after 768 bytes
    ExactFile f(bytes);
    Canvas canvas(5, 4);
    Pane pane = canvas.Whole();
    static GifScratch scratch;
    EXPECT_EQ(GifDraw(&pane, f.data.get(), f.length, &scratch), 77);
    EXPECT_EQ(canvas.At(4, 3), p.pixels[19]);
    uint8_t pal[768];
    EXPECT_EQ(GifPalette(f.data.get(), f.length, pal), 256);
    EXPECT_EQ(pal[5], uint8_t((5 * 7) >> 2));
}

TEST(IlbmFile, ReturnsTheTransparentColourAndCmapPalette)
{
    Picture p = MakePicture(8, 2, 256, 1);
    IffOptions o;
    o.transparent = 201;
    ExactFile f(WriteIff(p, o));
    Canvas canvas(8, 2);
    Pane pane = canvas.Whole();
    EXPECT_EQ(IlbmDraw(&pane, f.data.get(), f.length), 201);
    uint8_t pal[768];
    EXPECT_EQ(IlbmPalette(f.data.get(), f.length, pal), 256);
    // 767 * 7 is 5369, which is 249 as a byte and 62 after the shift to six bits. Being the last
    // byte, it also shows that the whole table was read.
    EXPECT_EQ(pal[767], uint8_t(uint8_t(767 * 7) >> 2));
}

TEST(IlbmFile, RefusesMaskedDeepAndWidePictures)
{
    struct Bad {
        const char* what;
        int32_t width;
        IffOptions options;
    };
    IffOptions masked;
    masked.masking = 1;
    IffOptions deep;
    deep.planar = true;
    deep.planes = 9;
    Bad bad[] = {{"masked", 8, masked}, {"nine planes", 8, deep}, {"769 wide", 769, IffOptions()}};
    for (const Bad& b : bad) {
        Picture p = MakePicture(b.width, 2, 256, 1);
        ExactFile f(WriteIff(p, b.options));
        Canvas canvas(16, 4);
        Pane pane = canvas.Whole();
        EXPECT_EQ(IlbmDraw(&pane, f.data.get(), f.length), IMAGE_REFUSED) << b.what;
        // Refusal has to come before the first pixel is written.
        EXPECT_EQ(canvas.Changed(), 0) << b.what;
    }
    // 768 is the widest accepted.
    Picture p = MakePicture(768, 2, 256, 1);
    ExactFile f(WriteIff(p, IffOptions()));
    Canvas canvas(768, 2);
    Pane pane = canvas.Whole();
    EXPECT_EQ(IlbmDraw(&pane, f.data.get(), f.length), 0);
    EXPECT_EQ(canvas.At(767, 1), p.pixels[2 * 768 - 1]);
}

TEST(PcxFile, RefusesLinesWiderThanTheRowBuffer)
{
    Picture p = MakePicture(770, 2, 256, 1);
    ExactFile f(WritePcx(p));
    Canvas canvas(16, 4);
    Pane pane = canvas.Whole();
    EXPECT_EQ(PcxDraw(&pane, f.data.get(), f.length), IMAGE_REFUSED);
    EXPECT_EQ(canvas.Changed(), 0);
    uint8_t pal[768];
    // The palette can still be read from a file whose picture is refused.
    EXPECT_EQ(PcxPalette(f.data.get(), f.length, pal), 256);
    EXPECT_EQ(pal[3], uint8_t(21 >> 2));
}

TEST(GifFile, RefusesWideEmptyAndBadCodeSizes)
{
    static GifScratch scratch;
    Picture wide = MakePicture(769, 1, 256, 1);
    Picture empty;  // 0 x 0
    empty.rgb.resize(768);
    Picture small = MakePicture(4, 4, 4, 1);
    Bytes badCode = WriteGif(small, GifOptions());
    badCode[13 + 768 + 10] = 12;  // minimum code size 12 leaves no room for clear
    Bytes zeroCode = badCode;
    // Zero is the other end of the range; like 12 it must be refused before any code is read into
    // the table.
    zeroCode[13 + 768 + 10] = 0;
    const Bytes files[] = {WriteGif(wide, GifOptions()), WriteGif(empty, GifOptions()), badCode, zeroCode};
    for (const Bytes& b : files) {
        ExactFile f(b);
        Canvas canvas(8, 8);
        Pane pane = canvas.Whole();
        EXPECT_EQ(GifDraw(&pane, f.data.get(), f.length, &scratch), IMAGE_REFUSED);
        EXPECT_EQ(canvas.Changed(), 0);
    }
}

}  // namespace
