#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/mask_blit.h"
#include "engine/palette.h"
#include "engine/pspace.h"
#include "engine/screen_prims.h"
#include "tests/engine/canvas.h"

namespace {
struct TargetCanvas : Canvas {
    TargetCanvas(int32_t w, int32_t h) : Canvas(w, h) { SetScreenTarget(pixels.get(), w, h); }
    ~TargetCanvas() { SetScreenTarget(nullptr, 0, 0); }
};

// A PSPACE with a palette whose entry i is grey level i / 4 (6-bit), so
// that the nearest colour of a grey (g, g, g) is about g / 4 ... and a
// ramp shows its steps.
struct GreyWorld {
    PSPACE* saved = ThePspace;
    PSPACE space{};
    std::unique_ptr<PALETTE> palette{new PALETTE{}};
    GreyWorld() {
        for (int i = 0; i < 64; ++i) palette->rgb6[i][0] = palette->rgb6[i][1] = palette->rgb6[i][2] = uint8_t(i);
        for (int i = 64; i < 256; ++i) palette->rgb6[i][0] = 63;  // far from every grey
        space.palette = palette.get();
        ThePspace = &space;
        for (auto& r : ShadeRamp) r = nullptr;
    }
    ~GreyWorld() {
        ThePspace = saved;
        for (auto& r : ShadeRamp) r = nullptr;
    }
};

TEST(ScreenPrims, DrawHLineClipsRowsAndColumns) {
    TargetCanvas c(16, 6);
    DrawHLine(2, 0, 5, 7);
    DrawHLine(2, 5, 5, 7);
    EXPECT_EQ(c.Changed(), 0);
    DrawHLine(-5, 1, 16 + 5, 7);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(c.At(x, 1), 7);
    DrawHLine(9, 3, 4, 8);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(c.At(x, 3), (x >= 4 && x <= 9) ? 8 : int(Canvas::MARK));
    DrawHLine(20, 4, 17, 8);
    EXPECT_EQ(c.Changed(), 16 + 6);
    EXPECT_EQ(InRange(1, 1, 2), 1);
    EXPECT_EQ(InRange(1, 3, 2), 0);
}

TEST(ScreenPrims, RunStepTableIsEightOverN) {
    EXPECT_EQ(RunStepTable[0], 0);
    EXPECT_EQ(RunStepTable[1], 0x80000);
    EXPECT_EQ(RunStepTable[3], 0x2AAAB);  // 8/3 rounded to nearest
    EXPECT_EQ(RunStepTable[640], 0x333);
}

TEST(ScreenPrims, ShadeRampSteps) {
    GreyWorld world;
    world.palette->rgb6[200][0] = world.palette->rgb6[200][1] = world.palette->rgb6[200][2] = 63;
    BuildShadeRamp(200);
    ASSERT_NE(ShadeRamp[200], nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ShadeRamp[200][i], 63) << i;  // white: all steps 0
    BuildShadeRamp(0);
    // Black: 0, then +31 per step toward white; entry 7 is the colour.
    const uint8_t want[8] = {54, 46, 39, 31, 23, 15, 8, 0};  // first of equal distances
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ShadeRamp[0][i], want[i]) << i;
}

TEST(ScreenPrims, EdgeSetupOrdersAndClassifies) {
    EdgeRecord e{};
    EdgeSetup(&e, 10, 20, 0, 0);
    EXPECT_EQ(e.major, 0);
    EXPECT_EQ(e.x, 0x8000);
    EXPECT_EQ(e.line, 0);
    EXPECT_EQ(e.xstep, 1);
    EXPECT_EQ(e.lines, 20);
    EXPECT_EQ(e.reload, 20);
    EXPECT_EQ(e.step, 10);
    EdgeSetup(&e, 0, 0, 30, 10);
    EXPECT_EQ(e.major, 1);
    EXPECT_EQ(e.step, 0x30000);
    EXPECT_EQ(EdgeStep(&e), 1);
    EXPECT_EQ(e.x, 0x38000);
    EXPECT_EQ(e.lines, 9);
    EdgeSetup(&e, 5, 0, 2, 6);  // y-major going left: error term 3, |dx| 3
    EXPECT_EQ(e.xstep, -1);
    EdgeStep(&e);  // the error term reaches 0: one column left
    EXPECT_EQ(e.x >> 16, 4);
    EdgeStep(&e);
    EXPECT_EQ(e.x >> 16, 4);
    EXPECT_EQ(e.moved, 1);
    EXPECT_EQ(e.step, 3);
}

TEST(ScreenPrims, GradientRunsPassThroughTheRamp) {
    GreyWorld world;
    TargetCanvas c(16, 12);
    BuildShadeRamp(0);
    const uint8_t* ramp = ShadeRamp[0];
    // x-major left edge at column 2 stepping 4 columns: a rising run of 5
    // covers columns 2..6 with indices 0, 1, 3, 4, 6 (steps of 1.6).
    EdgeRecord e{};
    EdgeSetup(&e, 2, 3, 26, 9);
    GradientRunX(&e, 0);
    const int rising[5] = {0, 1, 3, 4, 6};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.At(2 + i, 3), ramp[rising[i]]) << i;
    EXPECT_EQ(c.Changed(), 5);
    // Right edge from column 1 toward column 2: the two ends sum to less
    // than the width 4, so the run is widened to columns 1..5, falling.
    TargetCanvas d(16, 12);
    EdgeSetup(&e, 1, 2, 2, 3);
    e.major = 1;
    e.step = 0x10000;
    GradientRunXMin(&e, 4, 0);
    const int falling[5] = {7, 6, 4, 3, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d.At(1 + i, 2), ramp[falling[i]]) << i;
    EXPECT_EQ(d.Changed(), 5);
}

TEST(ScreenPrims, VerticalRunsPickTheirColumnBySide) {
    GreyWorld world;
    BuildShadeRamp(0);
    const uint8_t* ramp = ShadeRamp[0];
    struct Case {
        bool left;
        int32_t xstep;
        int32_t column;
        bool rising;
    } cases[] = {{true, 1, 4, false}, {true, -1, 5, true}, {false, -1, 6, false}, {false, 1, 5, true}};
    for (const Case& k : cases) {
        TargetCanvas c(16, 12);
        EdgeRecord e{};
        e.x = 5 << 16 | 0x8000;
        e.xstep = k.xstep;
        e.runline = 2;
        e.line = 5;
        if (k.left) GradientRunLeftY(&e, 0); else GradientRunRightY(&e, 0);
        const int up[4] = {0, 2, 4, 6}, down[4] = {7, 5, 3, 1};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(c.At(k.column, 2 + i), ramp[k.rising ? up[i] : down[i]]) << i;
        EXPECT_EQ(c.Changed(), 4);
    }
    // Off the buffer: nothing.
    TargetCanvas c(16, 12);
    EdgeRecord e{};
    e.x = 16 << 16;
    e.xstep = -1;
    e.line = 4;
    GradientRunLeftY(&e, 0);
    e.x = 0;
    e.xstep = 1;
    GradientRunLeftY(&e, 0);  // the column left of 0
    EXPECT_EQ(c.Changed(), 0);
}

// Mask bodies as 32-bit words, with byte runs packed after their codes.
struct MaskBytes {
    std::vector<uint8_t> b;
    MaskBytes& Word(int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    MaskBytes& Bytes(std::initializer_list<uint8_t> bytes) {
        b.insert(b.end(), bytes);
        return *this;
    }
};

TEST(MaskBlit, CodesCoverTheTotal) {
    Canvas screen(330, 3);
    MaskBytes m;
    // Opaque 3, skip 2, keyed 4 with two clear bytes, next row after 1 more,
    // opaque 1: 3 + 2 + 4 + 1 + 1 = 11.
    m.Word(11).Word(3).Bytes({1, 2, 3}).Word(-2).Word(0).Word(4).Bytes({4, 0, 0, 5}).Word(0).Word(-1);
    m.Word(1).Bytes({9});
    ExactFile f(m.b);
    EXPECT_EQ(MaskBlitPitch(screen.pixels.get(), f.data.get(), f.length, 10), MASK_BLIT_DONE);
    const int want[9] = {1, 2, 3, -1, -1, 4, -1, -1, 5};
    for (int x = 0; x < 9; ++x) EXPECT_EQ(screen.At(x, 0), want[x] < 0 ? int(Canvas::MARK) : want[x]) << x;
    EXPECT_EQ(screen.At(20, 0), 9);  // 9 + 1 skipped + 10 of pitch
    EXPECT_EQ(screen.Changed(), 6);
}

struct MaskCase {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> words;  // a word and how many bytes of 7 follow it
    int32_t result;
    int32_t written;
};

TEST(MaskBlit, ResultsAndWrites) {
    std::vector<std::pair<int32_t, int32_t>> rows = {{320 * 200, 0}};
    for (int i = 0; i < 201; ++i) rows.insert(rows.end(), {{0, 0}, {0, 0}});
    const MaskCase cases[] = {
        {"exact", {{5, 0}, {3, 3}, {-2, 0}}, MASK_BLIT_DONE, 3},
        {"opaque_overrun", {{3, 0}, {4, 4}}, MASK_BLIT_OPAQUE_OVERRUN, 0},
        {"keyed_overrun", {{3, 0}, {0, 0}, {4, 4}}, MASK_BLIT_KEYED_OVERRUN, 0},
        {"row_overrun", {{3, 0}, {0, 0}, {-4, 0}}, MASK_BLIT_ROW_OVERRUN, 0},
        {"skip_overrun", {{3, 0}, {-4, 0}}, MASK_BLIT_SKIP_OVERRUN, 0},
        {"ends_early", {{9, 0}, {3, 3}}, MASK_BLIT_SHORT, 3},
        {"run_past_the_end", {{9, 0}, {5, 3}}, MASK_BLIT_SHORT, 0},
        {"empty", {}, MASK_BLIT_SHORT, 0},
        {"too_big", {{320 * 200 + 1, 0}}, MASK_BLIT_REFUSED, 0},
        {"too_many_rows", rows, MASK_BLIT_REFUSED, 0},
    };
    for (const MaskCase& c : cases) {
        MaskBytes m;
        for (auto& w : c.words) {
            m.Word(w.first);
            m.b.insert(m.b.end(), size_t(w.second), 7);
        }
        ExactFile f(m.b);
        Canvas screen(320, 2);
        EXPECT_EQ(MaskBlitPitch(screen.pixels.get(), f.data.get(), f.length, 0), c.result) << c.name;
        EXPECT_EQ(screen.Changed(), c.written) << c.name;
    }
}

TEST(MaskBlit, KeyedZeroLeavesPixelsAndRowsAdvanceByPitch) {
    Canvas screen(330, 3);
    MaskBytes m;
    m.Word(12).Word(0).Word(4).Bytes({4, 0, 0, 5}).Word(0).Word(-316).Word(2).Bytes({8, 9}).Word(-1).Word(1);
    m.Bytes({6});
    ExactFile f(m.b);
    // Row 1 starts at 330 because pitch add is 10.
    EXPECT_EQ(MaskBlitPitch(screen.pixels.get(), f.data.get(), f.length, 10), MASK_BLIT_ROW_OVERRUN);
    Canvas again(330, 3);
    MaskBytes ok;
    ok.Word(4 + 316 + 2 + 1 + 1).Word(0).Word(4).Bytes({4, 0, 0, 5}).Word(0).Word(-316).Word(2).Bytes({8, 9});
    ok.Word(-1).Word(1).Bytes({6});
    ExactFile g(ok.b);
    EXPECT_EQ(MaskBlitPitch(again.pixels.get(), g.data.get(), g.length, 10), MASK_BLIT_DONE);
    EXPECT_EQ(again.At(0, 0), 4);
    EXPECT_EQ(again.At(1, 0), Canvas::MARK);
    EXPECT_EQ(again.At(2, 0), Canvas::MARK);
    EXPECT_EQ(again.At(3, 0), 5);
    EXPECT_EQ(again.At(0, 1), 8);
    EXPECT_EQ(again.At(1, 1), 9);
    EXPECT_EQ(again.At(3, 1), 6);
    EXPECT_EQ(again.Changed(), 5);
}
}  // namespace
