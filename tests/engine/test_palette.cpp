/*
 * Tests the palette calls against a palette file image that is built in memory and written to a
 * scratch directory. The fixture creates a space and a palette on it but loads nothing, so a test
 * can plant marker bytes first and then see what PALETTE_load overwrites. Expected shade table
 * bytes are looked up in the file image, not in the loaded palette. The last test leaves the
 * fixture out and watches the allocation counters.
 */
#include "engine/palette.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/pspace.h"
#include "tests/engine/ppl_bytes.h"
#include "tests/engine/scratch_dir.h"

namespace {

const std::vector<uint8_t>& TestPplBytes() {
    static const std::vector<uint8_t> bytes = PplBytes(TestPalette());
    return bytes;
}

// gtest runs TearDown even when an assertion in SetUp fails, so both pointers start out null. The
// palette is destroyed before the space it keeps as its owner.
class PaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        pspace = PSPACE_construct(10, 10);
        ASSERT_NE(pspace, nullptr);
        palette = PALETTE_construct(pspace);
        ASSERT_NE(palette, nullptr);
        file = dir.Write("crater.ppl", TestPplBytes());
    }
    void TearDown() override {
        PALETTE_destroy(palette);
        PSPACE_destroy(pspace);
    }
    // The image begins with the inverse map, one byte per 15-bit colour, so the colour is the
    // offset. rgb555 must stay below 0x8000 to land inside the map.
    uint8_t Index(uint16_t rgb555) { return TestPplBytes()[rgb555]; }

    ScratchDir dir;
    std::string file;
    PSPACE* pspace = nullptr;
    PALETTE* palette = nullptr;
};

TEST_F(PaletteTest, ConstructZeroesRecordAndAlignsShadeTables) {
    EXPECT_EQ(palette->owner, pspace);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(palette->used[i], 0);
        ASSERT_EQ(palette->rgb6[i][0] | palette->rgb6[i][1] | palette->rgb6[i][2], 0);
    }
    // The dark table starts at the first 64 KB boundary strictly after the start of the block, so
    // even an aligned block gives up 0x10000 bytes. With two tables of 0x10000 each, up to 0x30000
    // bytes are needed.
    uintptr_t block = reinterpret_cast<uintptr_t>(palette->shadeBlock);
    uintptr_t dark = reinterpret_cast<uintptr_t>(palette->darkTable);
    EXPECT_EQ(dark & 0xFFFF, 0u);
    EXPECT_GT(dark, block);
    EXPECT_LE(dark, block + 0x10000);
    EXPECT_EQ(palette->lightTable, palette->darkTable + 0x10000);
    // Both tables lie inside the block (ASan checks the last byte).
    EXPECT_LE(dark + 0x20000, block + PALETTE_SHADE_BLOCK);
    palette->lightTable[0xFFFF] = 1;
}

TEST_F(PaletteTest, LoadFillsComponentsFromUsedEntries) {
    ASSERT_EQ(PALETTE_load(palette, file.c_str()), 1);
    EXPECT_EQ(palette->colour[2], 0x7C00);
    EXPECT_EQ(palette->used[2], 1);
    EXPECT_EQ(palette->red5[2], 31);
    EXPECT_EQ(palette->rgb6[2][0], 62);
    EXPECT_EQ(palette->rgb6[2][1], 0);
    // Grey 17 at entry 57.
    EXPECT_EQ(palette->green5[57], 17);
    EXPECT_EQ(palette->blue5[57], 17);
    EXPECT_EQ(palette->rgb6[57][2], 34);
    EXPECT_EQ(palette->used[200], 0);
    EXPECT_EQ(palette->red5[200], 0);  // unused entries stay as the zeroed record had them
    EXPECT_EQ(PALETTE_nearest(palette, 0x7C00), 2);
    EXPECT_EQ(PALETTE_nearest(palette, 0xFC00), 2);  // bit 15 is not part of the colour
    EXPECT_EQ(PALETTE_nearest(palette, 0x4000), Index(0x4000));
}

TEST_F(PaletteTest, FilesOfAnotherSizeAreRefusedUntouched) {
    std::vector<uint8_t> bytes = TestPplBytes();
    // These markers would be lost if the loader copied data before it had checked the file size.
    memset(palette->inverse, 0x77, sizeof palette->inverse);
    memset(palette->used, 0x66, sizeof palette->used);
    for (long delta : {-1L, 1L, -33536L, 100L}) {
        std::vector<uint8_t> other(bytes);
        other.resize(static_cast<size_t>(static_cast<long>(bytes.size()) + delta), 0x11);
        std::string name = dir.Write("other.ppl", other);
        EXPECT_EQ(PALETTE_load(palette, name.c_str()), 0) << delta;
        EXPECT_EQ(std::string(pspace->errorText), "PALETTE_load(): Error reading file '" + name + "'.");
        EXPECT_EQ(palette->inverse[0], 0x77);
        EXPECT_EQ(palette->inverse[32767], 0x77);
        EXPECT_EQ(palette->used[255], 0x66);
    }
    EXPECT_EQ(PALETTE_load(palette, dir.File("missing.ppl").c_str()), 0);
}

TEST_F(PaletteTest, ShadeTableRowsOfPureRed) {
    ASSERT_EQ(PALETTE_load(palette, file.c_str()), 1);
    const int red = 2;
    uint8_t* dark = palette->darkTable;
    uint8_t* light = palette->lightTable;
    // Row k starts at k * 256 and the column is the palette entry. The dark table runs from the
    // entry's own colour down to black, the light table from white down to the own colour.
    EXPECT_EQ(dark[0 * 256 + red], Index(0x7C00));
    EXPECT_EQ(dark[128 * 256 + red], Index(Rgb555(16, 0, 0)));  // 31 - (31 x 128 >> 8)
    EXPECT_EQ(dark[128 * 256 + red], 8 + 16);
    // 31 * 254 >> 8 is 30, which leaves red at 1. Row 255 would leave 1 as well, so it has to take
    // the end colour exactly to reach black.
    EXPECT_EQ(dark[254 * 256 + red], Index(Rgb555(31 - ((31 * 254) >> 8), 0, 0)));
    EXPECT_EQ(dark[255 * 256 + red], Index(0));
    EXPECT_EQ(light[0 * 256 + red], Index(0x7FFF));
    EXPECT_EQ(light[128 * 256 + red], Index(Rgb555(31, 16, 16)));
    EXPECT_EQ(light[255 * 256 + red], Index(0x7C00));
    // Shade grows darker monotonically along the dark table's red column.
    for (int k = 1; k < 256; ++k) {
        ASSERT_LE(palette->red5[dark[k * 256 + red]], palette->red5[dark[(k - 1) * 256 + red]]) << k;
    }
}

TEST_F(PaletteTest, UnusedColumnsOfShadeTablesKeepTheirBytes) {
    // The marker has to go in before the load, because PALETTE_load builds both tables. Columns
    // 200 and 5 belong to unused entries.
    memset(palette->shadeBlock, 0xCD, PALETTE_SHADE_BLOCK);
    ASSERT_EQ(PALETTE_load(palette, file.c_str()), 1);
    for (int k : {0, 77, 255}) {
        EXPECT_EQ(palette->darkTable[k * 256 + 200], 0xCD);
        EXPECT_EQ(palette->lightTable[k * 256 + 5], 0xCD);
        EXPECT_NE(palette->darkTable[k * 256 + 1], 0xCD);
    }
}

TEST_F(PaletteTest, BuildShadeTableTowardAnyTarget) {
    ASSERT_EQ(PALETTE_load(palette, file.c_str()), 1);
    std::vector<uint8_t> table(65536, 0);
    // Entry 4 (pure blue) toward pure green: every component runs from the
    // larger of colour and target at row 0 to the smaller at row 255.
    PALETTE_build_shade_table(palette, 0x03E0, table.data());
    for (uint32_t k : {0u, 1u, 100u, 254u, 255u}) {
        // Green is 0 in the entry and 31 in the target, yet it falls just as blue does. Row 0 is
        // (0, 31, 31), row 100 has 31 - 12 = 19, and row 255 is black.
        uint32_t down = k < 255 ? 31 - ((31 * k) >> 8) : 0;
        EXPECT_EQ(table[k * 256 + 4], Index(Rgb555(0, down, down))) << k;
    }
}

TEST_F(PaletteTest, BlendLevels) {
    ASSERT_EQ(PALETTE_load(palette, file.c_str()), 1);
    const uint32_t p[17] = {0, 6, 12, 18, 25, 31, 37, 43, 50, 56, 62, 68, 75, 81, 87, 93, 100};
    for (int level = 0; level < 17; ++level) {
        const PaletteBlend& b = palette->blend[level];
        for (int entry : {2, 57, 71}) {
            uint32_t r = palette->red5[entry], g = palette->green5[entry], bl = palette->blue5[entry];
            ASSERT_EQ(b.redP[entry], r * p[level] / 100) << level << " " << entry;
            ASSERT_EQ(b.redQ[entry], r * (100 - p[level]) / 100);
            ASSERT_EQ(b.greenP[entry], g * p[level] / 100);
            ASSERT_EQ(b.greenQ[entry], g * (100 - p[level]) / 100);
            ASSERT_EQ(b.blueP[entry], bl * p[level] / 100);
            ASSERT_EQ(b.blueQ[entry], bl * (100 - p[level]) / 100);
        }
    }
    // P and Q are rounded down separately, so they can add up to less than the component: 15 + 15
    // is 30 for a red of 31.
    EXPECT_EQ(palette->blend[8].redP[2], 15);  // p = 50, red5 = 31
    EXPECT_EQ(palette->blend[8].redQ[2], 15);
    EXPECT_EQ(palette->blend[1].redP[2], 1);   // 31 x 6 / 100
    EXPECT_EQ(palette->blend[1].redQ[2], 29);
    EXPECT_EQ(palette->blend[16].redQ[2], 0);
}

TEST_F(PaletteTest, InvalidateAndSyncTouchOnlyUsedEntries) {
    ASSERT_EQ(PALETTE_load(palette, file.c_str()), 1);
    // Entry 200 is unused, so this value must survive both calls. Used entries go through 0xFFFF,
    // which no 15-bit colour equals.
    palette->hardware[200] = 0x1234;
    PALETTE_invalidate(palette);
    EXPECT_EQ(palette->hardware[2], 0xFFFF);
    EXPECT_EQ(palette->hardware[200], 0x1234);
    PALETTE_sync(palette);
    for (int i = 0; i < 72; ++i) {
        if (palette->used[i]) {
            ASSERT_EQ(palette->hardware[i], palette->colour[i]) << i;
        }
    }
    EXPECT_EQ(palette->hardware[200], 0x1234);
}

TEST(PaletteLifeTest, DestroyReturnsBothBlocks) {
    // Comparing with the counts on entry keeps blocks held elsewhere out of the result. Destroying
    // a null palette must not change them.
    uint32_t blocks = CountedBlocks, bytes = CountedBytes;
    PALETTE* palette = PALETTE_construct(nullptr);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(CountedBlocks, blocks + 2);
    PALETTE_destroy(palette);
    PALETTE_destroy(nullptr);
    EXPECT_EQ(CountedBlocks, blocks);
    EXPECT_EQ(CountedBytes, bytes);
}

}  // namespace
