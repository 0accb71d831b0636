// The generator's menu pictures read back through the bitmap reader, and
// the intro video's structure: what the main window and Wine's MCI need.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/byte_read.h"
#include "shell/dib_read.h"
#include "tools/writers/avi_writer.h"
#include "tools/writers/bmp_writer.h"
#include "tools/writers/menu_files.h"

namespace {

// Builds the menu pictures and the intro video in memory and reads their bytes back. Pictures go
// through the bitmap writer and then the packed bitmap reader, so the header checks cover both
// ends. The video is written once with 8-bit and once with 32-bit frames, and a recursive walk
// over its chunks gathers counts that are compared with the frame list afterwards.
std::vector<uint8_t> Packed(const Picture& p)
{
    Bytes file = WriteBmp(p, BmpOptions());
    std::vector<uint8_t> packed;
    // An ASSERT cannot be used in a function that returns a value, so callers test the result for
    // emptiness before they read its header.
    EXPECT_TRUE(ReadPackedDib(file.data(), file.size(), &packed));
    return packed;
}

TEST(MenuFiles, TitleAndButtonsAreEightBitBitmapsOfTheirSizes)
{
    std::vector<uint8_t> title = Packed(MakeTitlePicture());
    ASSERT_FALSE(title.empty());
    EXPECT_EQ(DibHeader(title)->width, 600);
    EXPECT_EQ(DibHeader(title)->height, 300);
    EXPECT_EQ(DibHeader(title)->bitCount, 8);
    for (const char* stem : {"sing", "net", "setup", "quit"}) {
        Picture up = MakeButtonPicture(stem, false), down = MakeButtonPicture(stem, true);
        std::vector<uint8_t> packed = Packed(up);
        ASSERT_FALSE(packed.empty());
        EXPECT_EQ(DibHeader(packed)->width, 110);
        EXPECT_EQ(DibHeader(packed)->height, 40);
        EXPECT_EQ(up.rgb, MakeTitlePicture().rgb) << "one palette for all menu pictures";
        // The pressed one looks different, and each caption differs.
        size_t differ = 0;
        // Each comparison adds 0 or 1, which makes this a count of differing entries; more than
        // half must change when the button is pressed.
        for (size_t i = 0; i < up.pixels.size(); ++i) differ += up.pixels[i] != down.pixels[i];
        EXPECT_GT(differ, up.pixels.size() / 2) << stem;
        if (strcmp(stem, "sing")) {
            EXPECT_NE(up.pixels, MakeButtonPicture("sing", false).pixels) << stem;
        }
    }
}

// 8-bit frames carry a palette; the game's intro is written with 32-bit
// frames, which Wine's video window shows as they are on a true-colour
// screen (it shows 8-bit ones as if they were 32-bit).
TEST(MenuFiles, IntroIsAnUncompressedVideoWithAnIndex)
{
    std::vector<Picture> frames = MakeIntroFrames();
    ASSERT_GE(frames.size(), 2u);
    for (uint16_t bits : {uint16_t(8), uint16_t(32)}) {
    SCOPED_TRACE(bits);
    // 320 x 200 is 64000 bytes at 8 bits and 256000 at 32 bits.
    const uint32_t frameBytes = 320u * 200u * bits / 8u;
    Bytes avi = WriteAvi(frames, 10, bits);
    ASSERT_GT(avi.size(), 12u);
    EXPECT_EQ(std::string(avi.begin(), avi.begin() + 4), "RIFF");
    // The RIFF size leaves out the tag and the size field itself, eight bytes together.
    EXPECT_EQ(ReadLe32(&avi[4]), avi.size() - 8);
    EXPECT_EQ(std::string(avi.begin() + 8, avi.begin() + 12), "AVI ");

    // Walk the chunks: main header, one video stream, frames, index.
    uint32_t frameChunks = 0, indexEntries = 0, streams = 0, micro = 0, total = 0;
    // Position of the "movi" type word, from which the index offsets are counted. The walk sets it
    // on the way, so the index must come after the frames.
    size_t movi = 0;
    // A std::function, because the lambda has to call itself for nested lists. A failed ASSERT
    // leaves only the current call; the outer level goes on with its next chunk.
    std::function<void(size_t, size_t)> walk = [&](size_t at, size_t end) {
        while (at + 8 <= end) {
            const std::string tag(avi.begin() + at, avi.begin() + at + 4);
            const uint32_t size = ReadLe32(&avi[at + 4]);
            // Checked before the payload is touched: a chunk may not reach past the list that
            // holds it.
            ASSERT_LE(at + 8 + size, end) << tag;
            const uint8_t* d = &avi[at + 8];
            if (tag == "LIST") {
                if (std::string(d, d + 4) == "movi") movi = at + 8;
                // A list's payload opens with its four-byte type, so the children start 12 bytes
                // after the tag and end where the list ends.
                walk(at + 12, at + 8 + size);
            } else if (tag == "avih") {
                micro = ReadLe32(d), total = ReadLe32(d + 16);
                EXPECT_EQ(ReadLe32(d + 12) & 0x10, 0x10u) << "has an index";
                EXPECT_EQ(ReadLe32(d + 24), 1u) << "one stream";
                EXPECT_EQ(ReadLe32(d + 32), 320u);
                EXPECT_EQ(ReadLe32(d + 36), 200u);
            } else if (tag == "strh") {
                ++streams;
                EXPECT_EQ(std::string(d, d + 4), "vids");
            } else if (tag == "strf") {
                EXPECT_EQ(ReadLe32(d), 40u);
                EXPECT_EQ(ReadLe16(d + 14), bits);
                EXPECT_EQ(ReadLe32(d + 16), 0u) << "BI_RGB";
                // The 40-byte header is followed by 256 palette entries of 4 bytes at 8 bits, 1064
                // in all.
                EXPECT_EQ(size, bits == 8 ? 40u + 1024u : 40u) << "a palette for 8 bits only";
            } else if (tag == "00db") {
                ++frameChunks;
                EXPECT_EQ(size, frameBytes);
            } else if (tag == "idx1") {
                indexEntries = size / 16;
                for (uint32_t i = 0; i < indexEntries; ++i) {
                    const uint8_t* e = d + 16 * i;
                    EXPECT_EQ(std::string(e, e + 4), "00db");
                    const uint32_t off = ReadLe32(e + 8);
                    // Keeps the tag read below inside the file. An offset of 4 would be the first
                    // chunk right after the type word.
                    ASSERT_LT(movi + off + 8, avi.size());
                    EXPECT_EQ(std::string(avi.begin() + movi + off, avi.begin() + movi + off + 4), "00db") << i;
                    EXPECT_EQ(ReadLe32(e + 12), frameBytes);
                }
            }
            // Chunks start on even offsets: an odd size is followed by one pad byte that the size
            // does not count.
            at += 8 + size + (size & 1);
        }
    };
    // The first 12 bytes are the RIFF tag, the size and "AVI ", checked above.
    walk(12, avi.size());
    EXPECT_EQ(streams, 1u) << "video only";
    EXPECT_EQ(frameChunks, frames.size());
    EXPECT_EQ(indexEntries, frames.size());
    EXPECT_EQ(total, frames.size());
    // Microseconds per frame times frames: the video must last between 2.5 and 3.5 seconds.
    const uint64_t length = uint64_t(micro) * total;
    EXPECT_GE(length, 2500000u);
    EXPECT_LE(length, 3500000u);
    }
}

}  // namespace
