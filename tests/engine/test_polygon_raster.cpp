/*
 * Draws small faces onto a canvas of marker pixels and compares the result with values worked out
 * in the test, and checks the rasteriser's integer divisions against plain 64-bit division. A test
 * builds a scene, gives the face its spans through the span buffer or by hand, draws with a
 * routine mask and reads pixels back; the textures and shade tables are filled so that a pixel
 * tells which entry was read. Spans must hang on the face before a draw, because the draw is
 * handed the head of that list. Dither offsets, texture shift and raster buffer outlive a call, so
 * tests that change them set them again at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/edge_walk.h"
#include "engine/material.h"
#include "engine/polygon_raster.h"
#include "engine/span_buffer.h"
#include "engine/span_routine.h"
#include "tests/engine/canvas.h"
#include "tests/engine/face_fixture.h"
#include "tests/engine/random_words.h"

namespace {
// 16.16 fixed point, used for shade, u and v: 0x58000 is a shade of 5.5.
const int32_t ONE = 0x10000;
// Depth has 30 fraction bits, so W_ONE / 2 is a w of one half.
const int32_t W_ONE = 0x40000000;

// A square texture with its wrapping row table and the 100-repeat column and
// row tables of a table-addressed one.
struct Texture {
    int32_t size;
    std::vector<uint8_t> texels;
    std::vector<uint32_t> rows, tableRows, tableColumns;
    // Both records hold pointers into the vectors above, so a copied Texture would still point at
    // the vectors of its source.
    TextureInfo wrap{}, table{};

    explicit Texture(int32_t n) : size(n), texels(size_t(n) * n) {
        // Each texel is its own index cut to a byte. In an 8 x 8 texture texel (3, 2) is 19, and
        // values stay distinct up to a size of 16; in row 0 the texel is simply x for any size up
        // to 256.
        for (int32_t y = 0; y < n; ++y)
            for (int32_t x = 0; x < n; ++x) texels[size_t(y) * n + x] = uint8_t((y * n + x) & 0xFF);
        for (int32_t j = 0; j < n; ++j) rows.push_back(uint32_t(j * n));
        // The tables do the wrapping in advance: with n = 8, entry 10 holds column 2 and row
        // offset 16. Coordinates must stay below 100 * n, since nothing is stored past that.
        for (int32_t k = 0; k < 100 * n; ++k) {
            tableRows.push_back(uint32_t((k % n) * n));
            tableColumns.push_back(uint32_t(k % n));
        }
        wrap = TextureInfo{texels.data(), nullptr, rows.data(), n, n};
        table = TextureInfo{texels.data(), tableColumns.data(), tableRows.data(), n, n};
    }
    uint8_t& At(int32_t x, int32_t y) { return texels[size_t(y) * size + x]; }
    // Both bits 0x10 and 0x08 must be set to get the tables: 0x1218 takes them, 0x1210 takes the
    // wrapping record.
    const TextureInfo* For(uint32_t mask) const { return (mask & 0x18) == 0x18 ? &table : &wrap; }
};

// Shade table whose entry is the texel with its row in the high nibble
// flipped, so that both the row and the column show in the pixel.
std::vector<uint8_t> MarkedShadeTable() {
    std::vector<uint8_t> t(65536);
    // Row 3 with texel 0x12 gives 0x12 ^ 0x30 = 0x22. The cast keeps eight bits, so rows 16 apart
    // give the same entries.
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) t[size_t(r) << 8 | c] = uint8_t(c ^ (r << 4));
    return t;
}

// Shade table whose entry is its row: a flat shaded pixel shows its row.
std::vector<uint8_t> RowShadeTable() {
    std::vector<uint8_t> t(65536);
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) t[size_t(r) << 8 | c] = uint8_t(r);
    return t;
}

// A canvas with a margin of marker pixels around the pane the face is drawn
// into, and spans made by the span buffer.
struct Scene {
    // Declared before the pane because the pane is made from the canvas, and members are
    // initialised in order of declaration.
    Canvas canvas;
    Pane pane;
    SpanFixture spans;
    // Pane bounds are inclusive: columns 2 to w + 1 and rows 1 to h, which is w by h pixels with
    // two marker columns at each side and one marker row above and below.
    Scene(int32_t w, int32_t h) : canvas(w + 4, h + 2), pane(canvas.MakePane(2, 1, w + 1, h)), spans(w, h) {}
    // Inserting puts the face into the span buffer and linking then hangs the resulting spans on
    // it, so both must run before Draw. Tests that need exact spans skip this and set spanHead
    // themselves.
    void Insert(TestFace& f) {
        SpanInsertPolygon(&f.face, SPAN_MODE_OPAQUE);
        SpanLinkFaces();
    }
    // Takes the span list from the face at the time of the call, so a spanHead changed between two
    // draws takes effect in the second.
    void Draw(TestFace& f, uint32_t mask, uint32_t colour, const TextureInfo* tex, const uint8_t* shade) {
        DrawPolygon(&pane, f.v.data(), int32_t(f.v.size()), mask, colour, f.face.spanHead, tex, shade, 0);
    }
    // Coordinates are relative to the pane; the offsets match the corner given to MakePane in the
    // constructor.
    uint8_t& At(int32_t x, int32_t y) { return canvas.At(x + 2, y + 1); }
    bool MarginClean() const { return canvas.OnlyInside(2, 1, pane.x1, pane.y1); }
};

// The edge and span steps and the perspective divide take the divide
// instruction on magnitudes; they must give what the truncating 64-bit
// division gives, kept modulo 2^32, also where the quotient needs more than
// 32 bits.
int32_t Wrapped(int64_t n, int64_t d) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(n / d))); }

TEST(EdgeQuotient, MatchesTheTruncatingDivisionModulo2To32) {
    RandomWords rnd(7);
    for (int i = 0; i < 200000; ++i) {
        // Differences of two words, times 65536 as the x steps have them.
        int64_t n = static_cast<int64_t>(rnd.Next()) - rnd.Next();
        // A difference of two words stays within 2^32 in magnitude, so the product stays within
        // 2^48 and cannot overflow 64 bits.
        if (i & 1) n *= 65536;
        int32_t d = rnd.Next();
        // The reference division is undefined for zero, so zero never reaches either side.
        if (d == 0) d = 1;
        if (i % 3 == 0) d = rnd.Between(1, 400);  // line counts and run lengths
        ASSERT_EQ(EdgeQuotient(n, d), Wrapped(n, d)) << n << " / " << d;
    }
    // Chosen for quotients that pass 32 bits, for the divisor whose magnitude does not fit a
    // positive int32_t, and for rounding of negative values. -0x80000000 / -1 is 0x80000000 and
    // wraps to INT32_MIN, while -7 / 2 must be -3 and not -4.
    const struct {
        int64_t n;
        int32_t d;
    } edges[] = {
        {0xFFFFFFFFll * 65536, 1}, {-0xFFFFFFFFll * 65536, 1}, {0xFFFFFFFFll, 1}, {-0xFFFFFFFFll, 1},
        {0x100000000ll, 1}, {-0x100000000ll, 2}, {0x1FFFFFFFFll, 2}, {0xFFFFFFFFll, -1},
        {-0x80000000ll, -1}, {0x7FFFFFFFll * 65536, INT32_MIN}, {-0x80000000ll * 65536, INT32_MIN}, {0, 7},
        {-1, 2}, {1, -2}, {-7, 2}, {7, -2},
    };
    for (const auto& e : edges) EXPECT_EQ(EdgeQuotient(e.n, e.d), Wrapped(e.n, e.d)) << e.n << " / " << e.d;
}

TEST(EdgeQuotient, PerspectiveDivideMatchesTheShiftedDivision) {
    RandomWords rnd(8);
    for (int i = 0; i < 200000; ++i) {
        const int32_t carried = rnd.Next();
        // Every fifth round takes a tiny w so that zero and negative depths, which count as 1, are
        // really met.
        const int32_t w = i % 5 == 0 ? rnd.Between(-3, 3) : rnd.Next();
        const int64_t d = w <= 0 ? 1 : w;
        // Multiplying by 2^30 cancels the fraction bits of w, so dividing by W_ONE returns the
        // carried value itself. The product is at most 2^61 in magnitude and fits.
        ASSERT_EQ(span_routine::Exact(carried, w), Wrapped(static_cast<int64_t>(carried) * (1ll << 30), d))
            << carried << " / " << w;
    }
    // Carried 4 over w 1 is 2^32, which wraps to 0; carried 4 over w 3 is 0x55555555 after
    // truncation.
    for (int32_t c : {INT32_MIN, INT32_MAX, -1, 1, 4, -4, 3, -3}) {
        for (int32_t w : {1, 2, 3, 0x40000000, INT32_MAX}) {
            EXPECT_EQ(span_routine::Exact(c, w), Wrapped(static_cast<int64_t>(c) * (1ll << 30), w)) << c << " / " << w;
        }
    }
}

TEST(PolygonRaster, TableHoldsExactlyTheTwentyFourRoutines) {
    const uint32_t masks[] = {0x1180, 0x11C0, 0x1201, 0x12C1, 0x1210, 0x1218, 0x12D0, 0x12D8,
                              0x1310, 0x1318, 0x13D0, 0x13D8, 0x1311, 0x1319, 0x13D1, 0x13D9,
                              0x1410, 0x1418, 0x14D0, 0x14D8, 0x1411, 0x1419, 0x14D1, 0x14D9};
    int present = 0;
    // The count and the list work together: 24 entries in all, with each of the 24 listed masks
    // present, leaves no room for an extra one.
    for (uint32_t m = 0; m < RASTER_MASKS; ++m) present += SpanRoutineTable[m] != nullptr;
    EXPECT_EQ(present, 24);
    for (uint32_t m : masks) EXPECT_NE(SpanRoutineTable[m], nullptr) << std::hex << m;
    void* start = nullptr;
    uint32_t size = 0;
    PolygonRegion(&start, &size);
    EXPECT_NE(start, nullptr);
    EXPECT_GT(size, 24u * 64u);
}

TEST(PolygonRaster, SolidRunsOfOneToNinePixelsAtEveryAlignment) {
    for (int32_t len = 1; len <= 9; ++len) {
        for (int32_t x0 = 0; x0 < 8; ++x0) {
            Scene s(20, 2);
            TestFace f = TestFace::Rect(0, 0, 19, 1, W_ONE);
            // Both ends of a span are inclusive, hence the - 1: x0 = 3 with len 4 covers columns 3
            // to 6.
            Span span{x0, x0 + len - 1, W_ONE, W_ONE, 0, 0, &f.face, nullptr, nullptr};
            // This routine takes its pixel value from bits 16 to 23 of the colour word, so no
            // texture or shade table is passed.
            s.Draw(f, 0x1180, 0x2A << 16, nullptr, nullptr);
            s.Draw(f, 0x1180, 0x2A << 16, nullptr, nullptr);  // no spans given: nothing
            f.face.spanHead = &span;
            s.Draw(f, 0x1180, 0x2A << 16, nullptr, nullptr);
            for (int32_t x = 0; x < 20; ++x) {
                uint8_t want = (x >= x0 && x < x0 + len) ? 0x2A : uint8_t(Canvas::MARK);
                ASSERT_EQ(s.At(x, 0), want) << "len " << len << " x0 " << x0 << " x " << x;
            }
            EXPECT_EQ(s.canvas.Changed(), len);
        }
    }
}

// Shade 5.5 gives row 6 with offset 0.5 and row 5 with offset 0.
TEST(PolygonRaster, DitherPairsMergeTouchingSpansAndSwapPerRun) {
    std::vector<uint8_t> shade = RowShadeTable();
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> spans;
        std::vector<int> want;  // pixels 2..7, -1 for untouched
    } cases[] = {
        {{{2, 3}, {4, 6}}, {6, 5, 6, 5, 6, -1}},  // touching: one run of five
        {{{2, 3}, {5, 7}}, {6, 5, -1, 5, 6, 5}},  // gap: two runs, phase swapped
        {{{2, 2}}, {6, -1, -1, -1, -1, -1}},      // one pixel alone
    };
    for (const Case& c : cases) {
        Scene s(20, 2);
        TestFace f = TestFace::Rect(0, 0, 19, 1, W_ONE);
        // With the offset added, 0x58000 + 0x8000 is 0x60000, row 6; without it the shade
        // truncates to row 5. The face has one shade throughout, so changes along a line come from
        // the dither alone.
        for (auto& v : f.v) v.shade = 0x58000;
        std::vector<Span> spans;
        for (auto& p : c.spans) spans.push_back(Span{p.first, p.second, W_ONE, W_ONE, 0, 0, &f.face, nullptr, nullptr});
        // Links are set only after the last push_back, since growing the vector moves its elements
        // and would leave earlier links dangling.
        for (size_t i = 0; i + 1 < spans.size(); ++i) spans[i].nextOfFace = &spans[i + 1];
        f.face.spanHead = spans.data();
        s.Draw(f, 0x11C0, 7, nullptr, shade.data());
        for (int32_t i = 0; i < 6; ++i) {
            // Untouched pixels become -1 so that a gap can be told from a drawn row.
            int got = s.At(2 + i, 0) == Canvas::MARK ? -1 : s.At(2 + i, 0);
            EXPECT_EQ(got, c.want[size_t(i)]) << i;
        }
    }
}

TEST(PolygonRaster, DitherPhaseAlternatesBetweenLinesAndRestartsPerCall) {
    std::vector<uint8_t> shade = RowShadeTable();
    // Three lines are an odd number of runs. A phase kept from the first call would therefore
    // start the second one swapped, and its first pixel would be 5 instead of 6.
    for (int call = 0; call < 2; ++call) {
        Scene s(8, 3);
        TestFace f = TestFace::Rect(0, 0, 3, 2, W_ONE);
        for (auto& v : f.v) v.shade = 0x58000;
        s.Insert(f);
        s.Draw(f, 0x11C0, 7, nullptr, shade.data());
        const int want[3][4] = {{6, 5, 6, 5}, {5, 6, 5, 6}, {6, 5, 6, 5}};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(s.At(x, y), want[y][x]) << x << "," << y;
    }
}

TEST(PolygonRaster, DitherOffsetsComeFromTheRasterParams) {
    std::vector<uint8_t> shade = RowShadeTable();
    // The first parameter is the offset of the pixel that opens a pair and the second that of its
    // partner, so exchanging them turns 6, 5 into 5, 6.
    SetRasterParams(0, 0x8000);
    Scene s(8, 2);
    TestFace f = TestFace::Rect(0, 0, 3, 1, W_ONE);
    for (auto& v : f.v) v.shade = 0x58000;
    s.Insert(f);
    s.Draw(f, 0x11C0, 7, nullptr, shade.data());
    // Puts back the pair the other dither tests count on, before any expectation is checked.
    SetRasterParams(0x8000, 0);
    const int want[2][4] = {{5, 6, 5, 6}, {6, 5, 6, 5}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(s.At(x, y), want[y][x]) << x << "," << y;
}

TEST(PolygonRaster, ShadedFlatStepsOncePerPair) {
    std::vector<uint8_t> shade = RowShadeTable();
    Scene s(12, 2);
    // The shade rises by exactly 1.0 per pixel, from 0 at x = 0 to 8 at x = 8.
    TestFace f{{0, 0, 0, 0, 0, W_ONE}, {8, 0, 8 * ONE, 0, 0, W_ONE}, {8, 1, 8 * ONE, 0, 0, W_ONE}, {0, 1, 0, 0, 0, W_ONE}};
    s.Insert(f);
    s.Draw(f, 0x11C0, 3, nullptr, shade.data());
    // Both pixels of a pair use the shade at its start: at x = 2 that is 2.0, giving 2.5 and 2.0,
    // both row 2. Stepping per pixel would put 3 at x = 3. The ninth pixel has no partner.
    const int want[9] = {0, 0, 2, 2, 4, 4, 6, 6, 8};
    for (int x = 0; x < 9; ++x) EXPECT_EQ(s.At(x, 0), want[x]) << x;
    EXPECT_EQ(s.At(9, 0), Canvas::MARK);
    EXPECT_TRUE(s.MarginClean());
}

// Every textured routine on an 8 x 6 face mapped one texel per pixel at
// constant depth (where perspective equals affine): pixel (x, y) shows
// texel (x, y), through the shade table for the shaded forms; texel (2, 1)
// is 255 and the transparent forms leave it alone.
class TexturedRoutine : public ::testing::TestWithParam<uint32_t> {};

TEST_P(TexturedRoutine, MapsTexelsExactly) {
    const uint32_t mask = GetParam();
    Texture tex(8);
    // The other texels of this texture are at most 63, so 255 occurs once.
    tex.At(2, 1) = 255;
    std::vector<uint8_t> shade = MarkedShadeTable();
    Scene s(12, 8);
    // Vertex words: x, y, shade, u, v, w.
    TestFace f{{0, 0, 0x30000, 0, 0, W_ONE},
               {7, 0, 0x30000, 7 * ONE, 0, W_ONE},
               {7, 5, 0x30000, 7 * ONE, 5 * ONE, W_ONE},
               {0, 5, 0x30000, 0, 5 * ONE, W_ONE}};
    s.Insert(f);
    // Masks with neither 0x10 nor 0x08 get a record without a column table.
    TextureInfo sprite{tex.texels.data(), nullptr, tex.rows.data(), 8, 8};
    const TextureInfo* info = (mask & 0x18) == 0 ? &sprite : tex.For(mask);
    s.Draw(f, mask, 0, info, shade.data());
    // Bits 0xC0 together mean shaded and bit 0 means that texel 255 is skipped; the checks below
    // are built from these two alone.
    bool shaded = (mask & 0xC0) == 0xC0, clear = mask & 1;
    for (int y = 0; y <= 5; ++y) {
        for (int x = 0; x <= 7; ++x) {
            uint8_t texel = tex.At(x, y);
            int want = shaded ? (texel ^ 0x30) : texel;
            // The skip is decided on the texel before shading. In the shaded opaque forms the same
            // texel is drawn as 255 ^ 0x30 = 0xCF.
            if (clear && texel == 255) want = Canvas::MARK;
            ASSERT_EQ(s.At(x, y), want) << std::hex << mask << std::dec << " at " << x << "," << y;
        }
    }
    EXPECT_EQ(s.canvas.Changed(), 48 - (clear ? 1 : 0));
    EXPECT_TRUE(s.MarginClean());
}

// The 22 textured masks; the flat ones 0x1180 and 0x11C0 have their own tests.
INSTANTIATE_TEST_SUITE_P(AllTextured, TexturedRoutine,
                         ::testing::Values(0x1201, 0x12C1, 0x1210, 0x1218, 0x12D0, 0x12D8, 0x1310, 0x1318, 0x13D0,
                                           0x13D8, 0x1311, 0x1319, 0x13D1, 0x13D9, 0x1410, 0x1418, 0x14D0, 0x14D8,
                                           0x1411, 0x1419, 0x14D1, 0x14D9),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             char name[16];
                             // Test names may hold only letters and digits, so the mask is printed
                             // without a 0x prefix.
                             snprintf(name, sizeof name, "m%04X", info.param);
                             return std::string(name);
                         });

TEST(PolygonRaster, WrapAndTableAddressingAgreeAcrossRepeats) {
    Texture tex(8);
    // The masks of a pair differ only in bit 0x08, which chooses the addressing.
    const uint32_t pairs[][2] = {{0x1210, 0x1218}, {0x1310, 0x1318}, {0x1410, 0x1418}};
    for (auto& pair : pairs) {
        std::vector<uint8_t> results[2];
        for (int k = 0; k < 2; ++k) {
            Scene s(40, 6);
            // u runs over 3.5 repeats, v over 2; depth varies across x.
            TestFace f{{0, 0, 0, 0, 0, W_ONE},
                       {37, 0, 0, 28 * ONE / 2, 0, W_ONE / 2},
                       {37, 5, 0, 28 * ONE / 2, 16 * ONE / 2, W_ONE / 2},
                       {0, 5, 0, 0, 16 * ONE, W_ONE}};
            s.Insert(f);
            s.Draw(f, pair[k], 0, tex.For(pair[k]), nullptr);
            // Takes the whole canvas, margin included, so a stray pixel in just one of the two
            // pictures also breaks the equality.
            results[k].assign(s.canvas.pixels.get(), s.canvas.pixels.get() + s.canvas.width * s.canvas.height);
            EXPECT_EQ(s.canvas.Changed(), 38 * 6);
        }
        EXPECT_EQ(results[0], results[1]) << std::hex << pair[0];
    }
}

TEST(PolygonRaster, AllClearTexelsLeaveThePictureUnchanged) {
    Texture tex(8);
    std::fill(tex.texels.begin(), tex.texels.end(), 255);
    std::vector<uint8_t> shade = MarkedShadeTable();
    // Only masks with bit 0 set belong here, since the opaque forms would draw 255 like any other
    // texel.
    for (uint32_t mask : {0x1201u, 0x12C1u, 0x1311u, 0x1319u, 0x13D1u, 0x13D9u, 0x1411u, 0x1419u, 0x14D1u, 0x14D9u}) {
        Scene s(12, 8);
        TestFace f{{0, 0, 0, 0, 0, W_ONE}, {7, 0, 0, 7 * ONE, 0, W_ONE}, {7, 5, 0, 7 * ONE, 5 * ONE, W_ONE},
                   {0, 5, 0, 0, 5 * ONE, W_ONE}};
        s.Insert(f);
        TextureInfo sprite{tex.texels.data(), nullptr, tex.rows.data(), 8, 8};
        s.Draw(f, mask, 0, (mask & 0x18) == 0 ? &sprite : tex.For(mask), shade.data());
        EXPECT_EQ(s.canvas.Changed(), 0) << std::hex << mask;
    }
}

// One line 65 pixels long whose depth falls from 1.0 to 0.75 while u runs
// from 0 to 63: the true texel is u'(x) / w(x).
struct PerspectiveLine {
    Texture tex{64};
    Scene s{70, 2};
    // 0x2F4000 is 47.25, and 47.25 / 0.75 is 63. Row 0 of the 64-texel texture holds its own
    // column numbers, so a pixel is directly the u that was sampled.
    TestFace f{{0, 0, 0, 0, 0, W_ONE}, {64, 0, 0, 0x2F4000, 0, W_ONE / 4 * 3}, {64, 1, 0, 0x2F4000, 0, W_ONE / 4 * 3},
               {0, 1, 0, 0, 0, W_ONE}};
    PerspectiveLine() {
        s.Insert(f);
    }
    // Interpolates u times w and w separately and divides afterwards: x = 32 gives 23.625 / 0.875
    // = 27, where a straight line in u would give 31.5.
    static double Reference(int x) {
        double up = 47.25 * x / 64.0, w = 1.0 - 0.25 * x / 64.0;
        return up / w;
    }
};

TEST(PolygonRaster, PerspectiveTracksTheTrueTexelWithExactEnds) {
    for (int32_t shift : {3, 4}) {
        SetTextureShift(shift);
        PerspectiveLine p;
        p.s.Draw(p.f, 0x1310, 0, &p.tex.wrap, nullptr);
        for (int x = 0; x <= 64; ++x) {
            double ref = PerspectiveLine::Reference(x);
            // Between the ends one texel of error is allowed; the two end pixels are checked for
            // equality below.
            EXPECT_LE(std::fabs(p.s.At(x, 0) - std::floor(ref)), 1.0) << "shift " << shift << " x " << x;
        }
        EXPECT_EQ(p.s.At(0, 0), 0);
        EXPECT_EQ(p.s.At(64, 0), 63);
        EXPECT_EQ(p.s.At(65, 0), Canvas::MARK);
    }
    SetTextureShift(4);
}

// This form bends nothing between the ends of the run: pixel 32 shows 31, where the true
// perspective texel is 27. The shift is set to 3 first so that a draw that changed it would be
// noticed.
TEST(PolygonRaster, RunEndFormIsLinearBetweenExactEndsAndKeepsTheShift) {
    SetTextureShift(3);
    PerspectiveLine p;
    p.s.Draw(p.f, 0x1410, 0, &p.tex.wrap, nullptr);
    EXPECT_EQ(TextureShift(), 3);
    // Ends exact (0 and 63.0); in between u steps by 63.0 / 64 = 0xFC00.
    for (int x = 0; x < 64; ++x) EXPECT_EQ(p.s.At(x, 0), (x * 0xFC00) >> 16) << x;
    EXPECT_EQ(p.s.At(64, 0), 63);
    SetTextureShift(4);
}

TEST(PolygonRaster, MasksWithoutRoutinesAndBadPanesDrawNothing) {
    Texture tex(8);
    // The first three ask for skipped texels in affine forms that have no routine, and 0xFFFFFFFF
    // lies past the end of the table, so the mask has to be range checked before it is used as an
    // index.
    for (uint32_t mask : {0x1211u, 0x1219u, 0x12D1u, 0x0180u, 0x1100u, 0x2000u, 0xFFFFFFFFu}) {
        Scene s(12, 8);
        TestFace f = TestFace::Rect(0, 0, 7, 5, W_ONE);
        s.Insert(f);
        s.Draw(f, mask, 0x10 << 16, &tex.wrap, nullptr);
        EXPECT_EQ(s.canvas.Changed(), 0) << std::hex << mask;
    }
    Scene s(12, 8);
    TestFace f = TestFace::Rect(0, 0, 7, 5, W_ONE);
    s.Insert(f);
    // Right bounds are inclusive, so the last usable column is width - 1 and this pane is one
    // column too wide. Mask and spans are valid here, which leaves the pane as the only reason to
    // draw nothing.
    Pane outside = s.canvas.MakePane(2, 1, s.canvas.width, 8);
    DrawPolygon(&outside, f.v.data(), 4, 0x1180, 0x10 << 16, f.face.spanHead, nullptr, nullptr, 0);
    EXPECT_EQ(s.canvas.Changed(), 0);
}

TEST(PolygonRaster, ClearRasterBufferClearsItsWholeLength) {
    // The extra byte at the end is a guard: it must keep 0x77, which shows that the clear stops at
    // the stated length.
    std::vector<uint8_t> buffer(RASTER_BUFFER_BYTES + 1, 0x77);
    SetRasterBuffer(buffer.data());
    ClearRasterBuffer();
    // Detaches the vector before it goes out of scope; the clear that follows must do nothing when
    // no buffer is set.
    SetRasterBuffer(nullptr);
    ClearRasterBuffer();
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), RASTER_BUFFER_BYTES);
    EXPECT_EQ(buffer.back(), 0x77);
}
}  // namespace

namespace {
// Every routine on one span of 1 to 9 pixels at each of eight alignments:
// the span's pixels take exactly the texel (or colour) of their column and
// nothing beside the span is written. At constant depth perspective equals
// affine, so each family shows texel x in column x. Column 5 holds a clear
// texel that only the transparent forms leave alone.
class ShortRun : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ShortRun, WritesExactlyTheSpanAtEveryAlignment) {
    const uint32_t mask = GetParam();
    // Wide enough for the 20 columns used, so no coordinate wraps and column x of row 0 is texel
    // x.
    Texture tex(32);
    tex.At(5, 0) = 255;
    std::vector<uint8_t> marked = MarkedShadeTable(), rows = RowShadeTable();
    const bool flat = (mask & 0xF00) == 0x100, shaded = (mask & 0xC0) == 0xC0, clear = mask & 1;
    TextureInfo sprite{tex.texels.data(), nullptr, tex.rows.data(), 32, 32};
    const TextureInfo* info = flat ? nullptr : ((mask & 0x18) == 0 ? &sprite : tex.For(mask));
    for (int32_t len = 1; len <= 9; ++len) {
        for (int32_t x0 = 0; x0 < 8; ++x0) {
            Scene s(20, 2);
            // Flat forms get 5.5 so that the dither shows as rows 6 and 5; textured ones get row
            // 3, which flips 0x30 in the texel.
            const int32_t shade = flat ? 0x58000 : 0x30000;
            TestFace f{{0, 0, shade, 0, 0, W_ONE},
                       {19, 0, shade, 19 * ONE, 0, W_ONE},
                       {19, 1, shade, 19 * ONE, 0, W_ONE},
                       {0, 1, shade, 0, 0, W_ONE}};
            Span span{x0, x0 + len - 1, W_ONE, W_ONE, 0, 0, &f.face, nullptr, nullptr};
            f.face.spanHead = &span;
            uint32_t colour = mask == 0x1180 ? 0x2Au << 16 : 7;
            // The marked table would mix the colour into a flat pixel, so the shaded flat form
            // gets the table that shows the row alone.
            s.Draw(f, mask, colour, info, shaded && flat ? rows.data() : marked.data());
            int32_t written = 0;
            for (int32_t x = 0; x < 20; ++x) {
                int want = Canvas::MARK;
                if (x >= x0 && x < x0 + len) {
                    if (mask == 0x1180) {
                        want = 0x2A;
                    } else if (flat) {
                        want = (x - x0) % 2 == 0 ? 6 : 5;  // dithered pairs, odd last pixel alone
                    } else if (!(clear && x == 5)) {
                        want = shaded ? (tex.At(x, 0) ^ 0x30) : tex.At(x, 0);
                    }
                }
                // Counts expected writes rather than using len, because a skipped texel makes the
                // two differ: len 4 at x0 = 3 covers column 5, so a transparent form writes 3
                // pixels.
                written += want != Canvas::MARK;
                ASSERT_EQ(s.At(x, 0), want) << std::hex << mask << std::dec << " len " << len << " x0 " << x0
                                            << " x " << x;
            }
            EXPECT_EQ(s.canvas.Changed(), written);
            EXPECT_TRUE(s.MarginClean());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllRoutines, ShortRun,
                         ::testing::Values(0x1180, 0x11C0, 0x1201, 0x12C1, 0x1210, 0x1218, 0x12D0, 0x12D8, 0x1310,
                                           0x1318, 0x13D0, 0x13D8, 0x1311, 0x1319, 0x13D1, 0x13D9, 0x1410, 0x1418,
                                           0x14D0, 0x14D8, 0x1411, 0x1419, 0x14D1, 0x14D9),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             char name[16];
                             snprintf(name, sizeof name, "m%04X", info.param);
                             return std::string(name);
                         });

TEST(PolygonRaster, RegionHoldsEveryRoutine) {
    void* start = nullptr;
    uint32_t size = 0;
    PolygonRegion(&start, &size);
    const char* begin = static_cast<const char*>(start);
    for (uint32_t m = 0; m < RASTER_MASKS; ++m) {
        if (!SpanRoutineTable[m]) continue;
        // Only the start address of each routine is compared, against a region that includes its
        // first byte and excludes begin + size.
        const char* at = reinterpret_cast<const char*>(SpanRoutineTable[m]);
        EXPECT_GE(at, begin) << std::hex << m;
        EXPECT_LT(at, begin + size) << std::hex << m;
    }
}
}  // namespace
