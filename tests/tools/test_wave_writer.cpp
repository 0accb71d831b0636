// The generated game waves: the nine files, well-formed mono PCM, audible,
// the same on every run, and the looping ones without a seam.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "tests/engine/scratch_dir.h"
#include "tools/writers/wave_writer.h"

namespace {

uint32_t Le32(const Bytes& b, size_t at)
{
    // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not
    // reach the sign bit of an int. The result does not depend on the byte order of the host.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint32_t Le16(const Bytes& b, size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; }

TEST(WaveWriter, HeaderFieldsFor8And16Bits)
{
    // Silence, both extremes and two values around a multiple of 256 show the rounding to 8 bits.
    // The count is odd so that the 8-bit data needs a pad byte.
    const std::vector<int16_t> samples = {0, 32767, -32768, 256, -257};
    for (uint16_t bits : {8, 16}) {
        SCOPED_TRACE(bits);
        Bytes b = WriteWav(11025, bits, samples);
        uint32_t perSample = bits / 8;
        uint32_t data = uint32_t(samples.size()) * perSample;
        // Five samples give 44 + 5 + 1 = 50 bytes at 8 bits and 44 + 10 = 54 at 16. This must hold
        // before the fixed offsets below are read.
        ASSERT_EQ(b.size(), 44 + data + (data & 1));
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(Le32(b, 4), b.size() - 8);
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(Le32(b, 16), 16u);
        EXPECT_EQ(Le16(b, 20), 1u);   // PCM
        EXPECT_EQ(Le16(b, 22), 1u);   // mono
        EXPECT_EQ(Le32(b, 24), 11025u);
        EXPECT_EQ(Le32(b, 28), 11025u * perSample);
        EXPECT_EQ(Le16(b, 32), perSample);
        EXPECT_EQ(Le16(b, 34), bits);
        EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
        // The pad byte is left out of this size but counted in the RIFF size: 5 here and 42 there
        // for the 8-bit file.
        EXPECT_EQ(Le32(b, 40), data);
        if (bits == 8) {
            EXPECT_EQ(b[44], 128);  // silence is the unsigned midpoint
            EXPECT_EQ(b[45], 255);
            EXPECT_EQ(b[46], 0);
            EXPECT_EQ(b[47], 129);
            // The 8-bit value is the sample divided by 256, rounded down, plus 128. For -257 that
            // is -2 + 128 = 126; rounding towards zero would give 127.
            EXPECT_EQ(b[48], 126);
            EXPECT_EQ(b[49], 0) << "odd data padded";
        } else {
            EXPECT_EQ(Le16(b, 46), 0x7FFFu);
            EXPECT_EQ(Le16(b, 48), 0x8000u);
        }
    }
}

TEST(WaveWriter, NineGameWavesAudibleAndShort)
{
    std::vector<GameWave> waves = MakeGameWaves();
    const std::set<std::string> wanted = {"bump.wav", "ball.wav", "catch.wav", "shoot.wav", "goal.wav",
                                          "engine.wav", "intro.wav", "clock.wav", "cheer1.wav"};
    std::set<std::string> names;
    for (const GameWave& w : waves) {
        SCOPED_TRACE(w.name);
        names.insert(w.name);
        EXPECT_TRUE(w.bits == 8 || w.bits == 16);
        // The length must lie between a twentieth of a second and two seconds.
        EXPECT_GE(w.samples.size(), GAME_WAVE_RATE / 20);
        EXPECT_LE(w.samples.size(), GAME_WAVE_RATE * 2);
        int32_t peak = 0;
        for (int16_t s : w.samples) peak = std::max(peak, std::abs(int32_t(s)));
        EXPECT_GT(peak, 8000) << "loud enough to hear";
        // Compared as an equality, this also fails when a one-shot wave is marked as looping.
        EXPECT_EQ(w.loops, std::string(w.name) == "ball.wav" || std::string(w.name) == "engine.wav");
    }
    EXPECT_EQ(names, wanted);
}

// A looped wave runs from its last sample into its first: the step across
// the seam is no larger than the largest step inside the wave. One-shot
// waves end near silence instead, so they stop without a click.
TEST(WaveWriter, LoopsHaveNoSeamAndOneShotsEndQuietly)
{
    for (const GameWave& w : MakeGameWaves()) {
        SCOPED_TRACE(w.name);
        int32_t largest = 0;
        for (size_t i = 1; i < w.samples.size(); ++i)
            largest = std::max(largest, std::abs(int32_t(w.samples[i]) - w.samples[i - 1]));
        if (w.loops) {
            int32_t seam = std::abs(int32_t(w.samples.front()) - w.samples.back());
            // The limit comes from the wave itself, so a steep waveform may have a larger step at
            // its seam than a smooth one.
            EXPECT_LE(seam, largest);
        } else {
            EXPECT_LT(std::abs(int32_t(w.samples.back())), 1500);
        }
    }
}

TEST(WaveWriter, SameFilesOnEveryRun)
{
    ScratchDir a, b;
    ASSERT_TRUE(WriteGameWaves(a.File("out").c_str()));
    ASSERT_TRUE(WriteGameWaves(b.File("out").c_str()));
    for (const GameWave& w : MakeGameWaves()) {
        std::string name = std::string("out/sounds/") + w.name;
        std::string fa = a.Read(a.File(name));
        // The expected size is worked out in memory, so two files cut short in the same way would
        // not pass merely by matching.
        EXPECT_EQ(fa.size(), WriteWav(GAME_WAVE_RATE, w.bits, w.samples).size()) << name;
        EXPECT_EQ(fa, b.Read(b.File(name))) << name;
    }
}

}  // namespace
