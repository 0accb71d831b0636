// The generator's data set: the same bytes on every run, loadable by the
// game's own loaders, with the colours the heads-up display asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/fileload.h"
#include "engine/font.h"
#include "engine/palette.h"
#include "engine/pspace.h"
#include "tests/engine/scratch_dir.h"
#include "tools/writers/data_set.h"
#include "tools/writers/palette_writer.h"

namespace {

const char* const kFiles[] = {"material/crater.ppl", "material/crater.fon"};

TEST(DataSet, SameBytesOnEveryRun)
{
    ScratchDir a, b;
    ASSERT_TRUE(WriteDataSet(a.File("out").c_str()));
    ASSERT_TRUE(WriteDataSet(b.File("out").c_str()));
    for (const char* name : kFiles) EXPECT_FALSE(a.Read(a.File(std::string("out/") + name)).empty()) << name;
    // Every file of the set, not only the ones named here.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(a.File("out")))
        if (e.is_regular_file()) names.insert(std::filesystem::relative(e.path(), a.File("out")).generic_string());
    size_t inB = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(b.File("out"))) inB += e.is_regular_file();
    EXPECT_EQ(names.size(), inB);
    for (const std::string& name : names)
        EXPECT_EQ(a.Read(a.File("out/" + name)), b.Read(b.File("out/" + name))) << name;
}

TEST(DataSet, PaletteLoadsWithEveryEntryUsedAndDistinct)
{
    ScratchDir d;
    ASSERT_TRUE(WriteDataSet(d.File("out").c_str()));
    PSPACE* pspace = PSPACE_construct(10, 10);
    ASSERT_NE(pspace, nullptr);
    PALETTE* palette = PALETTE_construct(pspace);
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(PALETTE_load(palette, d.File("out/material/crater.ppl").c_str()), 1);
    for (int i = 0; i < 256; ++i) {
        EXPECT_TRUE(palette->used[i]) << i;
        // The inverse table gives back each entry for its own colour.
        EXPECT_EQ(PALETTE_nearest(palette, palette->colour[i]), i);
    }
    EXPECT_EQ(palette->colour[0], 0);
    // The entries the heads-up display writes by number hold their colours:
    // stars 16-31, the lamp ramp 38-44 from dark to bright, the radar's ball
    // (55) and bonus (121).
    for (uint32_t i = 0; i < FixedPaletteEntryCount; ++i) {
        const FixedPaletteEntry& e = FixedPaletteEntries[i];
        EXPECT_EQ(palette->colour[e.index] & 0x7FFF,
                  PplRgb555((e.colour.r + 4) / 8 > 31 ? 31 : (e.colour.r + 4) / 8,
                            (e.colour.g + 4) / 8 > 31 ? 31 : (e.colour.g + 4) / 8,
                            (e.colour.b + 4) / 8 > 31 ? 31 : (e.colour.b + 4) / 8))
            << int(e.index);
    }
    for (int i = 16; i < 32; ++i) EXPECT_GE(palette->rgb6[i][0] + palette->rgb6[i][1] + palette->rgb6[i][2], 100) << i;
    for (int i = 39; i <= 44; ++i) EXPECT_GT(palette->rgb6[i][1], palette->rgb6[i - 1][1]) << i;

    // Every colour the heads-up display looks up has a match within the
    // 5-bit rounding of each component (at most 7 for 255, else 4).
    PSPACE* saved = ThePspace;
    ThePspace = pspace;
    PSPACE_set_palette(pspace, palette);
    for (uint32_t i = 0; i < HudWantedColourCount; ++i) {
        const Rgb8& c = HudWantedColours[i];
        uint16_t n = NearestPaletteColour(c.r, c.g, c.b);
        int32_t d6 = std::abs(4 * palette->rgb6[n][0] - c.r) + std::abs(4 * palette->rgb6[n][1] - c.g) +
                     std::abs(4 * palette->rgb6[n][2] - c.b);
        EXPECT_LE(d6, 21) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
    ThePspace = saved;
    PSPACE_destroy(pspace);  // destroys the palette it holds
}

TEST(DataSet, FontLoadsWithTheFontLoader)
{
    ScratchDir d;
    ASSERT_TRUE(WriteDataSet(d.File("out").c_str()));
    std::string name = d.File("out/material/crater.fon");
    int32_t size = FILE_size(name.c_str());
    ASSERT_GT(size, 0);
    void* image = FILE_load(name.c_str(), nullptr, 0);
    ASSERT_NE(image, nullptr);
    Font font;
    EXPECT_EQ(FontLoad(&font, static_cast<uint8_t*>(image), uint32_t(size)), 1);
    EXPECT_EQ(CharWidth(&font, '\n'), 0);
    free(image);
}

TEST(PaletteWriter, InverseTakesTheNearestUsedEntry)
{
    uint16_t colours[PPL_COLOURS] = {};
    uint8_t used[PPL_COLOURS] = {};
    colours[3] = PplRgb555(31, 0, 0);
    colours[7] = PplRgb555(0, 0, 31);
    colours[9] = PplRgb555(31, 0, 0);  // same as 3: the lower index wins
    colours[5] = PplRgb555(0, 31, 0);  // not used
    used[3] = used[7] = used[9] = 1;
    Bytes f = WritePpl(colours, used);
    ASSERT_EQ(f.size(), size_t(PPL_BYTES));
    EXPECT_EQ(f[PplRgb555(30, 2, 1)], 3);
    EXPECT_EQ(f[PplRgb555(0, 31, 0)], 3);  // equally far from red and blue
    EXPECT_EQ(f[PplRgb555(1, 1, 25)], 7);
    EXPECT_EQ(f[32768 + 2 * 7], uint8_t(PplRgb555(0, 0, 31)));
    EXPECT_EQ(f[32768 + 512 + 9], 1);
    EXPECT_EQ(f[32768 + 512 + 5], 0);
}

}  // namespace
