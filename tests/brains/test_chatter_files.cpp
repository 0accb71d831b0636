// The generated command files: every file loads fully, every text fits the
// heads-up line, every wave it names is written and reads back.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "brains/chatter.h"
#include "match/player_file.h"
#include "match/wave_riff.h"
#include "tests/brains/brain_fixture.h"
#include "tools/writers/chatter_files.h"

namespace {

class ChatterFiles : public BrainWorld {};

TEST_F(ChatterFiles, EveryGeneratedFileLoadsWithItsWaves)
{
    for (const MatchFile& f : MakeChatterFiles()) folder.Write(f.path, f.bytes);
    const char* const names[] = {"opp1.cmd", "opp2.cmd", "opp3.cmd", "team1.cmd", "team2.cmd"};
    ASSERT_EQ(ChatterFileCount, 5u);
    for (unsigned n = 0; n < ChatterFileCount; ++n) {
        SCOPED_TRACE(names[n]);
        EXPECT_STREQ(ChatterFileNames[n], names[n]);
        PlayerRecord record = {};
        ASSERT_EQ(InitAIMessage(&record, names[n]), 1);
        std::set<std::string> texts;
        for (int i = 0; i < PLAYER_CHATTER_LINES; ++i) {
            const std::string text = record.chatterLines[i];
            EXPECT_FALSE(text.empty()) << i;
            EXPECT_LE(text.size(), 31u) << text;  // what the heads-up line keeps
            EXPECT_EQ(text, ChatterEntries(n)[i].text);
            texts.insert(text);
            const char* wave = ChatterEntries(n)[i].wave;
            EXPECT_LE(strlen(wave), size_t(CHATTER_WAVE_LIMIT)) << wave;
            uint32_t length = 0;
            WaveFormat* format = nullptr;
            uint8_t* samples = nullptr;
            EXPECT_EQ(RiffWaveLoad(FileRiffIo, wave, &length, &format, &samples), RIFF_OK) << wave;
            EXPECT_GT(length, 1000u) << wave;
            if (format) {
                EXPECT_EQ(format->channels, 1);
            }
            FileRiffIo.release(samples);
            FileRiffIo.release(format);
        }
        EXPECT_EQ(texts.size(), size_t(PLAYER_CHATTER_LINES));  // no line said twice in one file
    }
}

}  // namespace
