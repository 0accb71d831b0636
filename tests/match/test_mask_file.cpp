// Mask files: LoadMask's limits, and the full-screen pictures between
// periods drawn through the display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/mask_blit.h"
#include "engine/log.h"
#include "engine/window.h"
#include "match/frame.h"
#include "match/mask_file.h"
#include "match/world.h"
#include "tests/match/game_folder.h"
#include "tools/writers/mask_writer.h"
#ifndef _WIN32
#include "engine/display_absent.h"
#endif

namespace {

// Writes the low byte first by shifting, whatever the byte order of the machine running the test.
// 300001, which is 0x000493E1, becomes E1 93 04 00.
std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

// A length word and a body of n bytes (each its index's low byte, from 1).
std::string MaskFile(uint32_t lengthWord, uint32_t bodyBytes) {
    // The length word is given apart from the body size so that a case can make them disagree.
    // Body bytes run from 1 to 255 and start again at 1, so none is zero.
    std::string body;
    for (uint32_t i = 0; i < bodyBytes; ++i) body += static_cast<char>((i % 255) + 1);
    return Le32(lengthWord) + body;
}

// A mask loads when its length word lies between 1 and 300000 and at least that many bytes follow.
// Surplus bytes are ignored, as in extra.msk, where 8 of 12 count; one byte too few, as in
// short.msk, refuses the file.
TEST(LoadMask, LengthLimitsAndShortFiles) {
    GameFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        uint32_t length;
    };
    const Case cases[] = {
        {"one.msk", MaskFile(1, 1), true, 1},
        {"most.msk", MaskFile(300000, 300000), true, 300000},
        {"zero.msk", MaskFile(0, 4), false, 0},
        {"toolong.msk", MaskFile(300001, 300001), false, 0},
        {"huge.msk", MaskFile(0xFFFFFFFFu, 8), false, 0},
        {"short.msk", MaskFile(100, 99), false, 0},
        {"noword.msk", std::string("\x05\x00", 2), false, 0},
        {"empty.msk", std::string(), false, 0},
        {"extra.msk", MaskFile(8, 12), true, 8},
    };
    for (const Case& c : cases) {
        folder.Write(std::string("Masks/") + c.name, c.bytes);
        // Starts at a value no case expects, so a refused file must have had its length written as
        // 0 rather than left alone.
        uint32_t length = 77;
        uint8_t* mask = LoadMask((std::string(".\\Masks\\") + c.name).c_str(), &length);
        EXPECT_EQ(mask != nullptr, c.loads) << c.name;
        EXPECT_EQ(length, c.length) << c.name;
        if (mask) {
            EXPECT_EQ(mask[0], 1) << c.name;
            // Checks that the body was read to its end. For 300000 bytes the last index is 299999,
            // whose remainder by 255 is 119, so the byte is 120.
            EXPECT_EQ(mask[length - 1], static_cast<uint8_t>(((length - 1) % 255) + 1)) << c.name;
        }
        // The caller owns the buffer. Freeing null does nothing, so refused files need no separate
        // path.
        free(mask);
    }
    // Opened after the table of cases, so the log holds just the two calls below and can be
    // compared whole. Both also pass null for the length, which LoadMask accepts.
    ASSERT_NE(OpenDebugLog("mask.log"), nullptr);
    EXPECT_EQ(LoadMask(".\\Masks\\absent.msk", nullptr), nullptr);
    EXPECT_EQ(LoadMask(".\\Masks\\zero.msk", nullptr), nullptr);  // no line for a bad length
    CloseDebugLog();
    EXPECT_EQ(folder.ReadText("mask.log"), "File open failure: LoadMask, .\\Masks\\absent.msk\n");
}

// The generated pictures between periods load and draw whole: a caption
// band in the middle, the corners left as they were.
TEST(LoadMask, GeneratedPeriodOverMasksDraw) {
    GameFolder folder;
    const std::vector<NamedMask> masks = MakePeriodOverMasks();
    ASSERT_EQ(masks.size(), 5u);
    const char* const names[] = {"halftime", "overtime", "tie", "won", "lost"};
    std::vector<std::vector<uint8_t>> drawn;
    for (size_t i = 0; i < masks.size(); ++i) {
        EXPECT_EQ(masks[i].path, std::string("masks/") + names[i] + ".msk");  // read as ".\\Masks\\..."
        folder.Write(masks[i].path, masks[i].bytes);
        uint32_t length = 0;
        uint8_t* mask = LoadMask((std::string(".\\Masks\\") + names[i] + ".msk").c_str(), &length);
        ASSERT_NE(mask, nullptr) << names[i];
        // The file is the four bytes of the length word plus the body, and the length returned
        // counts the body alone.
        EXPECT_EQ(length + 4, masks[i].bytes.size());
        // Starts at zero so that the pixels drawn can be counted as those that are not zero.
        std::vector<uint8_t> screen(320 * 200, 0);
        EXPECT_EQ(MaskBlitPitch(screen.data(), mask, length, 0), MASK_BLIT_DONE) << names[i];
        free(mask);
        int opaque = 0;
        for (uint8_t p : screen) opaque += p != 0;
        // The band must cover more than 40 and less than 120 full rows' worth of pixels, that is
        // between 12800 and 38400 of the 64000.
        EXPECT_GT(opaque, 320 * 40) << names[i];
        EXPECT_LT(opaque, 320 * 120) << names[i];
        for (size_t corner : {size_t(0), size_t(319), size_t(320 * 199), size_t(320 * 200 - 1)}) {
            EXPECT_EQ(screen[corner], 0) << names[i];
        }
        drawn.push_back(screen);
    }
    for (size_t i = 1; i < drawn.size(); ++i) EXPECT_NE(drawn[i], drawn[0]) << names[i];
}

#ifndef _WIN32
class MaskScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen_ = {nullptr, 319, 199, 0, nullptr};
        ScreenWindow = &screen_;
        ASSERT_EQ(DDInit(nullptr), 1);
        // The background is 9, a value the fixture mask does not use, so a pixel left alone
        // differs from one drawn. The counts are cleared last so that they cover only the test's
        // own calls.
        DDClear(9);
        AbsentDisplayResetCounts();
    }
    void TearDown() override {
        DDRelease();
        ScreenWindow = nullptr;
    }
    Window screen_;
    GameFolder folder_;
};

// The body is a total followed by runs. A positive word copies that many bytes, a negative one
// skips pixels, and a zero word makes the next one special: positive for keyed bytes, where 0
// leaves the screen as it is, negative for a row end.
TEST_F(MaskScreenTest, DrawsTheMaskPixelForPixel) {
    // Row 0: 3 opaque, skip 2, keyed {0, 7}, row end skipping the rest;
    // row 1: 1 opaque then the row end. Total: two full rows.
    std::string body = Le32(640);
    body += Le32(3) + "\x01\x02\x03";
    body += Le32(static_cast<uint32_t>(-2));
    // The length is passed because the bytes begin with a zero, which would otherwise end the
    // string at once.
    body += Le32(0) + Le32(2) + std::string("\x00\x07", 2);
    // Row 0 has used 3 + 2 + 2 = 7 pixels, so 313 are skipped. With 1 + 319 in row 1 the runs add
    // up to the total of 640.
    body += Le32(0) + Le32(static_cast<uint32_t>(-(320 - 7)));
    body += Le32(1) + "\x05";
    body += Le32(0) + Le32(static_cast<uint32_t>(-319));
    folder_.Write("Masks/fixture.msk", Le32(static_cast<uint32_t>(body.size())) + body);
    ShowMaskScreen(".\\Masks\\fixture.msk");
    const uint8_t* p = AbsentDisplayPixels();
    // Pixel 5 is absent from the list below because its keyed byte is 0, so it keeps the 9, as do
    // the skipped pixels 3 and 4.
    std::vector<uint8_t> expected(320 * 200, 9);
    expected[0] = 1;
    expected[1] = 2;
    expected[2] = 3;
    expected[6] = 7;
    expected[320] = 5;
    EXPECT_EQ(std::vector<uint8_t>(p, p + 320 * 200), expected);
    EXPECT_EQ(AbsentDisplay.locks, 1u);
    EXPECT_EQ(AbsentDisplay.unlocks, 1u);
    EXPECT_EQ(AbsentDisplay.flips, 1u);
}

// The screen is flipped even with nothing to draw, and a lock that was granted is given back.
TEST_F(MaskScreenTest, MissingMaskStillFlips) {
    ShowMaskScreen(".\\Masks\\absent.msk");
    const uint8_t* p = AbsentDisplayPixels();
    EXPECT_EQ(std::vector<uint8_t>(p, p + 320 * 200), std::vector<uint8_t>(320 * 200, 9));
    EXPECT_EQ(AbsentDisplay.unlocks, 1u);
    EXPECT_EQ(AbsentDisplay.flips, 1u);
    // A refused lock draws nothing either, and still flips.
    AbsentDisplayRefuseLock = 1;
    ShowMaskScreen(".\\Masks\\absent.msk");
    AbsentDisplayRefuseLock = 0;
    // Still 1 from the first call: a refused lock must not be followed by an unlock, while the
    // flip count goes up to 2.
    EXPECT_EQ(AbsentDisplay.unlocks, 1u);
    EXPECT_EQ(AbsentDisplay.flips, 2u);
}
#endif

}  // namespace
