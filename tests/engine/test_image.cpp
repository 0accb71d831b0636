// Image decoders on small hand-made files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/image.h"
#include "tests/engine/canvas.h"

namespace {

typedef std::vector<uint8_t> Bytes;

void Be32(Bytes* b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) b->push_back(uint8_t(v >> s));
}

Bytes Chunk(const char* id, const Bytes& data)
{
    Bytes b(id, id + 4);
    Be32(&b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1) b.push_back(0);
    return b;
}

Bytes Bmhd(uint16_t w, uint16_t h, uint8_t planes, uint8_t masking, uint8_t compression, uint8_t transparent)
{
    return Bytes{uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 8), uint8_t(h), 0, 0, 0, 0, planes, masking,
                 compression, 0, 0, transparent, 10, 11, 1, 64, 0, 200};
}

Bytes Form(const char* type, const std::vector<Bytes>& chunks)
{
    Bytes body(type, type + 4);
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b{'F', 'O', 'R', 'M'};
    Be32(&b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

TEST(IffChunks, SizeFromBmhdAndBoundedSearch)
{
    Bytes f = Form("PBM ", {Chunk("BMHD", Bmhd(0x140, 0xC8, 8, 0, 0, 0))});
    ExactFile file(f);
    EXPECT_EQ(IlbmSize(file.data.get(), file.length), 0x014000C8u);
    EXPECT_EQ(IffFindChunk("BODY", file.data.get(), file.length, nullptr), nullptr);
    // A chunk whose length runs past the file yields only the bytes present.
    Bytes g = Form("PBM ", {Chunk("ANNO", Bytes{'a', 'b', 'c'}), Chunk("BODY", Bytes(10, 1))});
    Be32(&g, 0);
    g.resize(g.size() - 4);
    g[g.size() - 10 - 4] = 0x7F;  // BODY length now 0x7F00000A
    uint32_t n = 0;
    ExactFile h(g);
    const uint8_t* body = IffFindChunk("BODY", h.data.get(), h.length, &n);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(n, 10u);  // the pad byte after the odd ANNO chunk was skipped
    // A FORM length longer than the file, and a file cut inside a header.
    Bytes cut(f.begin(), f.begin() + 20);
    ExactFile c(cut);
    EXPECT_EQ(IlbmSize(c.data.get(), c.length), 0u);
    for (uint32_t len = 0; len < 12; ++len) EXPECT_EQ(IffFindChunk("BMHD", c.data.get(), len, nullptr), nullptr);
}

TEST(IlbmDecode, WidePbmIsCutToThePane)
{
    Bytes pixels;
    for (int i = 0; i < 32; ++i) pixels.push_back(uint8_t(i + 1));
    Bytes f = Form("PBM ", {Chunk("BMHD", Bmhd(16, 2, 8, 0, 0, 0)), Chunk("BODY", pixels)});
    ExactFile file(f);
    Canvas canvas(20, 20);
    Pane pane = canvas.MakePane(0, 0, 7, 7);
    EXPECT_EQ(IlbmDraw(&pane, file.data.get(), file.length), 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.At(x, y), y * 16 + x + 1);
    EXPECT_EQ(canvas.Changed(), 16);
}

TEST(IlbmDecode, ByteRun1Codes)
{
    // 0xFE 5: three 5s; 0x02 1 2 3: literals; 0x80: nothing.
    Bytes body{0xFE, 5, 0x80, 0x02, 1, 2, 3};
    Bytes f = Form("PBM ", {Chunk("BMHD", Bmhd(6, 1, 8, 0, 1, 0)), Chunk("BODY", body)});
    ExactFile file(f);
    Canvas canvas(8, 1);
    Pane pane = canvas.Whole();
    IlbmDraw(&pane, file.data.get(), file.length);
    const uint8_t want[8] = {5, 5, 5, 1, 2, 3, Canvas::MARK, Canvas::MARK};
    EXPECT_EQ(0, memcmp(canvas.pixels.get(), want, 8));
}

TEST(IlbmDecode, RunsPastTheRowEndAreCut)
{
    // Row 1 of 4 pixels: a repeat of 6 (only 4 used), row 2 a literal run of
    // 6 bytes of which 4 are used and all 6 consumed, then row 3 starts clean.
    Bytes body{0xFB, 9, 0x05, 1, 2, 3, 4, 5, 6, 0xFD, 7};
    Bytes f = Form("PBM ", {Chunk("BMHD", Bmhd(4, 3, 8, 0, 1, 0)), Chunk("BODY", body)});
    ExactFile file(f);
    Canvas canvas(6, 3);
    Pane pane = canvas.Whole();
    IlbmDraw(&pane, file.data.get(), file.length);
    const uint8_t want[3][6] = {{9, 9, 9, 9, Canvas::MARK, Canvas::MARK},
                                {1, 2, 3, 4, Canvas::MARK, Canvas::MARK},
                                {7, 7, 7, 7, Canvas::MARK, Canvas::MARK}};
    EXPECT_EQ(0, memcmp(canvas.pixels.get(), want, 18));
}

TEST(IlbmDecode, PlanarBitsMakeThePixelValue)
{
    // 2 planes, 16 wide: plane 0 byte 0 0x80 and plane 1 byte 1 0x01 -> pixel 0
    // has bit 0, pixel 15 has bit 1.
    Bytes body{0x80, 0x00, 0x00, 0x01};
    Bytes f = Form("ILBM", {Chunk("BMHD", Bmhd(16, 1, 2, 0, 0, 3)), Chunk("BODY", body)});
    ExactFile file(f);
    Canvas canvas(16, 1);
    Pane pane = canvas.Whole();
    EXPECT_EQ(IlbmDraw(&pane, file.data.get(), file.length), 3);
    EXPECT_EQ(canvas.At(0, 0), 1);
    EXPECT_EQ(canvas.At(15, 0), 2);
    EXPECT_EQ(canvas.At(7, 0), 0);
}

Bytes PcxFile(uint16_t w, uint16_t h, uint16_t lineBytes, const Bytes& data)
{
    Bytes b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    b[8] = uint8_t(w - 1);
    b[9] = uint8_t((w - 1) >> 8);
    b[10] = uint8_t(h - 1);
    b[11] = uint8_t((h - 1) >> 8);
    b[65] = 1;
    b[66] = uint8_t(lineBytes);
    b[67] = uint8_t(lineBytes >> 8);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST(PcxDecode, RunsAndLiterals)
{
    // 0xC3 9: three 9s; 0x3F: one pixel of 63; a run of 5 in a row of 4 is not
    // carried into the next row.
    Bytes f = PcxFile(4, 2, 4, Bytes{0xC3, 9, 0x3F, 0xC5, 1, 0xC4, 2});
    ExactFile file(f);
    EXPECT_EQ(PcxSize(file.data.get(), file.length), 0x00040002u);
    Canvas canvas(4, 3);
    Pane pane = canvas.Whole();
    EXPECT_EQ(PcxDraw(&pane, file.data.get(), file.length), 0);
    const uint8_t want[12] = {9, 9, 9, 63, 1, 1, 1, 1, Canvas::MARK, Canvas::MARK, Canvas::MARK, Canvas::MARK};
    EXPECT_EQ(0, memcmp(canvas.pixels.get(), want, 12));
}

TEST(PcxDecode, ShortHeaderIsRefused)
{
    Bytes f = PcxFile(4, 1, 4, Bytes{1, 2, 3, 4});
    ExactFile file(f, 127);
    Canvas canvas(4, 1);
    Pane pane = canvas.Whole();
    EXPECT_EQ(PcxDraw(&pane, file.data.get(), file.length), IMAGE_REFUSED);
    EXPECT_EQ(PcxSize(file.data.get(), file.length), 0u);
    EXPECT_EQ(canvas.Changed(), 0);
}

// A GIF without colour tables whose LZW data (minimum code size 2: clear 4,
// end 5, first free code 6, 3-bit codes until code 8 is made) is given as
// {code, bits} pairs.
typedef std::vector<std::pair<uint32_t, uint32_t>> Codes;

Bytes GifWithCodes(uint16_t w, uint16_t h, const Codes& codes)
{
    // The screen descriptor, then the image descriptor and the minimum code size.
    Bytes b{'G', 'I', 'F', '8', '7', 'a', uint8_t(w), 0, uint8_t(h), 0, 0x00, 42, 0,
            0x2C, 0, 0, 0, 0, uint8_t(w), 0, uint8_t(h), 0, 0x00, 2};
    Bytes data;
    uint32_t buf = 0, bits = 0;
    for (const auto& c : codes) {
        buf |= c.first << bits;
        bits += c.second;
        while (bits >= 8) {
            data.push_back(uint8_t(buf));
            buf >>= 8;
            bits -= 8;
        }
    }
    if (bits) data.push_back(uint8_t(buf));
    b.push_back(uint8_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    b.push_back(0);
    b.push_back(0x3B);
    return b;
}

TEST(GifDecode, KnownCodeStream)
{
    // Clear, 1, 6 (= 1 1, not yet in the table), 2, end: pixels 1 1 1 2. Code 2
    // makes entry 7, so the next free code reaches 8 and the end code has 4 bits.
    Bytes f = GifWithCodes(4, 1, {{4, 3}, {1, 3}, {6, 3}, {2, 3}, {5, 4}});
    ExactFile file(f);
    EXPECT_EQ(GifSize(file.data.get(), file.length), 0x00040001u);
    Canvas canvas(5, 2);
    Pane pane = canvas.Whole();
    static GifScratch scratch;
    EXPECT_EQ(GifDraw(&pane, file.data.get(), file.length, &scratch), 42);
    const uint8_t want[5] = {1, 1, 1, 2, Canvas::MARK};
    EXPECT_EQ(0, memcmp(canvas.pixels.get(), want, 5));
    EXPECT_EQ(canvas.Changed(), 4);
}

TEST(GifDecode, MalformedCodesStopTheDecode)
{
    struct Bad {
        const char* what;
        Codes codes;
        int32_t drawn;  // rows (one pixel each) drawn before the stop
    };
    const Bad bad[] = {
        {"code beyond the next free one", {{4, 3}, {1, 3}, {7, 3}, {1, 3}, {5, 3}}, 1},
        {"new code without a previous one", {{4, 3}, {6, 3}, {1, 3}, {5, 3}}, 0},
        {"new code right after a clear", {{4, 3}, {1, 3}, {4, 3}, {6, 3}, {5, 3}}, 1},
    };
    for (const Bad& b : bad) {
        Bytes f = GifWithCodes(1, 4, b.codes);
        ExactFile file(f);
        Canvas canvas(1, 4);
        Pane pane = canvas.Whole();
        static GifScratch scratch;
        EXPECT_EQ(GifDraw(&pane, file.data.get(), file.length, &scratch), 42) << b.what;
        EXPECT_EQ(canvas.Changed(), b.drawn) << b.what;
    }
}

TEST(GifDecode, NoRowBeyondTheInterlacePasses)
{
    // A 1 x 2 interlaced image given four pixels: rows 0 and 1 fill, the rest stops.
    Bytes f = GifWithCodes(1, 2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 4}});
    f[13 + 9] = 0x40;
    ExactFile file(f);
    Canvas canvas(1, 3);
    Pane pane = canvas.MakePane(0, 0, 0, 2);
    static GifScratch scratch;
    GifDraw(&pane, file.data.get(), file.length, &scratch);
    EXPECT_EQ(canvas.At(0, 0), 1);
    EXPECT_EQ(canvas.At(0, 1), 2);
    EXPECT_EQ(canvas.At(0, 2), Canvas::MARK);
}

TEST(PaneRows, WriteRowClipsToThePane)
{
    Canvas canvas(10, 4);
    const uint8_t src[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Pane pane = canvas.MakePane(-3, 1, 5, 2);
    EXPECT_EQ(PaneWriteRow(&pane, 0, src, 12), 0);
    EXPECT_EQ(PaneWriteRow(&pane, 2, src, 12), 0);  // beyond the pane: nothing
    EXPECT_EQ(PaneWriteRow(&pane, -1, src, 12), 0);
    for (int x = 0; x <= 5; ++x) EXPECT_EQ(canvas.At(x, 1), src[x + 3]);
    EXPECT_EQ(canvas.Changed(), 6);
    Window empty{canvas.pixels.get(), -1, 3, 0, nullptr};
    Pane none{&empty, 0, 0, 5, 5};
    EXPECT_EQ(PaneWriteRow(&none, 0, src, 12), -1);
    Pane away = canvas.MakePane(20, 0, 30, 3);
    EXPECT_EQ(PaneWriteRow(&away, 0, src, 12), -2);
}

}  // namespace
