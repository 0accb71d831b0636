// The instant replay's button pictures: nine 8-bit BMPs of one size on the
// dialog's grey, each with a picture of its own, named as the resource
// script names them.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tools/writers/button_writer.h"

namespace {

uint32_t Le32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

TEST(ButtonPictures, NineBitmapsOnTheDialogGrey) {
    const std::vector<ButtonPicture> pictures = MakeReplayButtonPictures();
    ASSERT_EQ(pictures.size(), 9u);
    const char* names[9] = {"replay_play.bmp",     "replay_stop.bmp",     "replay_pause.bmp",
                            "replay_back8.bmp",    "replay_forward8.bmp", "replay_forward1.bmp",
                            "replay_back1.bmp",    "replay_oldest.bmp",   "replay_newest.bmp"};
    std::set<Bytes> distinct;
    for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const Bytes& b = pictures[i].bytes;
        EXPECT_EQ(pictures[i].file, names[i]);
        ASSERT_GT(b.size(), 54u + 1024u);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(Le32(b, 2), b.size());
        EXPECT_EQ(Le32(b, 14), 40u);
        EXPECT_EQ(Le32(b, 18), BUTTON_PICTURE_WIDTH);
        EXPECT_EQ(Le32(b, 22), BUTTON_PICTURE_HEIGHT);
        EXPECT_EQ(Le16(b, 28), 8);
        const size_t pixels = Le32(b, 10);
        const size_t row = (BUTTON_PICTURE_WIDTH + 3) & ~3u;
        ASSERT_EQ(b.size(), pixels + row * BUTTON_PICTURE_HEIGHT);
        // Entry 0 is the button face (192, 192, 192 give or take the 5-bit
        // steps); the corners are face, and some pixels are ink.
        EXPECT_EQ(b[54 + 2], 0xC6);
        EXPECT_EQ(b[54 + 1], 0xC6);
        EXPECT_EQ(b[54], 0xC6);
        EXPECT_EQ(b[pixels], 0);
        EXPECT_EQ(b[pixels + row * BUTTON_PICTURE_HEIGHT - row + BUTTON_PICTURE_WIDTH - 1], 0);
        size_t ink = 0;
        for (size_t y = 0; y < BUTTON_PICTURE_HEIGHT; ++y)
            for (size_t x = 0; x < BUTTON_PICTURE_WIDTH; ++x) ink += b[pixels + y * row + x] != 0;
        EXPECT_GT(ink, 20u);
        EXPECT_LT(ink, BUTTON_PICTURE_WIDTH * BUTTON_PICTURE_HEIGHT / 2);
        distinct.insert(b);
    }
    EXPECT_EQ(distinct.size(), 9u);
    // The same pictures every time.
    EXPECT_EQ(MakeReplayButtonPictures()[4].bytes, pictures[4].bytes);
}

}  // namespace
