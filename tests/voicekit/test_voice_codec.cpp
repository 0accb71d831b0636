// The voice codec through its block operations: sizes, pitch and level kept
// through a round trip, and every refused block, format and stream.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/voicekit/voice_tone.h"
#include "voicekit/voice_codec.h"

namespace {

// Builds a valid compression request that the tests then spoil one field at a time. The block
// holds bare addresses, so pcm and out must outlive it and must not be resized before the call.
VoiceCodecBlock CompressBlock(const std::vector<uint8_t>& pcm, std::vector<uint8_t>& out)
{
    VoiceCodecBlock b = {};
    b.blockSize = VOICE_BLOCK_BYTES;
    b.inputFormat = VOICE_FORMAT_PCM16;
    b.inputBuffer = VoiceAddress(pcm.data());
    b.inputLength = uint32_t(pcm.size());
    b.inputRate = VOICE_RECORD_RATE;
    b.inputSampleBytes = 2;
    b.outputFormat = VOICE_FORMAT_COMPRESSED;
    // Sized before its address is taken below, since assign may move the storage. A vector reused
    // from an earlier block is cleared here too.
    out.assign(VOICE_COMPRESSED_LIMIT, 0);
    b.outputBuffer = VoiceAddress(out.data());
    b.outputCapacity = VOICE_COMPRESSED_LIMIT;
    b.outputRate = VOICE_PLAY_RATE;
    b.options = VOICE_COMPRESS_OPTIONS;
    return b;
}

// The matching valid request for the decoder. The output capacity stays zero here and the round
// trips still expect success, while the refusal table shows that a nonzero capacity of 100 is too
// small.
VoiceCodecBlock DecompressBlock(const uint8_t* message, uint32_t length, std::vector<uint8_t>& out)
{
    VoiceCodecBlock b = {};
    b.blockSize = VOICE_BLOCK_BYTES;
    b.inputFormat = VOICE_FORMAT_COMPRESSED;
    b.inputBuffer = VoiceAddress(message);
    b.inputLength = length;
    b.outputFormat = VOICE_FORMAT_PCM16;
    out.assign(VOICE_DECOMPRESSED_LIMIT + 64, 0xEE);  // a guard beyond the limit
    b.outputBuffer = VoiceAddress(out.data());
    b.outputRate = VOICE_PLAY_RATE;
    b.outputSampleBytes = 2;
    const float one = 1.0f;
    // The gain travels as the four bytes of a float, so the bits are copied as they are and not
    // converted to a number.
    std::memcpy(&b.outputGain, &one, 4);
    return b;
}

TEST(VoiceCodec, AFullRecordingFitsSixtyFourChunks)
{
    std::vector<uint8_t> pcm = ToneRecording(440, VOICE_RECORD_RATE, 32000), out;
    VoiceCodecBlock b = CompressBlock(pcm, out);
    ASSERT_EQ(VoiceCompressBlock(&b), VOICE_OK);
    EXPECT_EQ(VoiceResampledCount(32000), 23220u);
    // 23220 samples pack two to a byte: 11610 bytes, and 12 bytes of header make 11622. At 256
    // bytes a chunk that is 46 of the 64 chunks.
    EXPECT_EQ(uint32_t{b.outputLength}, 11622u) << "about 11.6 KB";
    EXPECT_LE(uint32_t{b.outputLength}, 64u * 256);
    EXPECT_EQ(uint32_t{b.errorDetail}, 0u);
}

TEST(VoiceCodec, AToneKeepsItsPitchAndLevel)
{
    for (double hz : {300.0, 440.0, 1000.0, 2500.0}) {
        std::vector<uint8_t> pcm = ToneRecording(hz, VOICE_RECORD_RATE, 11025), packed, played;
        VoiceCodecBlock c = CompressBlock(pcm, packed);
        ASSERT_EQ(VoiceCompressBlock(&c), VOICE_OK) << hz;
        // The input length is what the compressor reported. The packed vector itself is still as
        // long as the compressed limit, with zeros behind the stream.
        VoiceCodecBlock d = DecompressBlock(packed.data(), c.outputLength, played);
        ASSERT_EQ(VoiceDecompressBlock(&d), VOICE_OK) << hz;
        const uint32_t samples = d.outputLength / 2;
        EXPECT_EQ(samples, VoiceResampledCount(11025)) << hz;
        EXPECT_NEAR(PitchOf(played.data(), samples, VOICE_PLAY_RATE), hz, hz * 0.01) << hz;
        // Level: below 2000 Hz the wave itself comes back (the coder settles
        // within the first few milliseconds); higher up the smoothing before
        // the resampling takes part of the level, never the pitch.
        double error = 0, power = 0, got2 = 0;
        // The first 400 samples, 50 ms at 8000 Hz, are left out so that the settling of the coder
        // does not count. The expected wave is computed afresh from phase zero, so a delay of the
        // decoded sound would show as an error too.
        for (uint32_t j = 400; j < samples; ++j) {
            double want = 12000 * std::sin(2 * 3.14159265358979323846 * hz * j / VOICE_PLAY_RATE);
            double got = SampleAt(played.data(), j);
            error += (got - want) * (got - want);
            power += want * want;
            got2 += got * got;
        }
        if (hz < 2000) {
            // Noise power over signal power: 0.05 is one part in twenty, or about 13 dB of signal
            // to noise.
            EXPECT_LT(error / power, 0.05) << hz << " Hz: signal to noise too low";
        }
        EXPECT_GT(got2 / power, hz < 2000 ? 0.8 : 0.4) << hz;
        EXPECT_LT(got2 / power, 1.1) << hz;
        // The helper filled the whole buffer with 0xEE, so everything behind the reported length
        // must still hold it. Here that is from byte 16000 on, not just the 64 guard bytes.
        for (uint32_t i = d.outputLength; i < played.size(); ++i) ASSERT_EQ(played[i], 0xEE) << "wrote beyond";
    }
}

TEST(VoiceCodec, CompressRefuses)
{
    std::vector<uint8_t> pcm = ToneRecording(440, VOICE_RECORD_RATE, 1000), out;
    // One spoiled field per case, with the expected result and detail. The detail is mostly the
    // refused value itself; for a missing or small output it is the size needed, 12 + 363 = 375
    // bytes for 1000 samples. The too long case claims 90000 samples, which would play back as
    // about 130600 bytes, over the 128000 limit. The recording behind it has just 2000 bytes, so
    // the length must be refused before anything is read.
    struct Case {
        const char* what;
        void (*spoil)(VoiceCodecBlock*);
        uint16_t result;
        uint32_t detail;
    } cases[] = {
        {"block size", [](VoiceCodecBlock* b) { b->blockSize = 124; }, VOICE_ERROR_BLOCK, 124},
        {"input format", [](VoiceCodecBlock* b) { b->inputFormat = 1; }, VOICE_ERROR_FORMAT, 1},
        {"output format", [](VoiceCodecBlock* b) { b->outputFormat = VOICE_FORMAT_PCM16; }, VOICE_ERROR_FORMAT,
         VOICE_FORMAT_PCM16},
        {"input rate", [](VoiceCodecBlock* b) { b->inputRate = 22050; }, VOICE_ERROR_FORMAT, 22050},
        {"sample width", [](VoiceCodecBlock* b) { b->inputSampleBytes = 1; }, VOICE_ERROR_FORMAT, 1},
        {"output rate", [](VoiceCodecBlock* b) { b->outputRate = 11025; }, VOICE_ERROR_FORMAT, 11025},
        {"no input", [](VoiceCodecBlock* b) { b->inputBuffer = 0; }, VOICE_ERROR_INPUT, 2000},
        {"odd length", [](VoiceCodecBlock* b) { b->inputLength = 1999; }, VOICE_ERROR_INPUT, 1999},
        {"empty", [](VoiceCodecBlock* b) { b->inputLength = 0; }, VOICE_ERROR_INPUT, 0},
        {"too long to play back", [](VoiceCodecBlock* b) { b->inputLength = 2 * 90000; }, VOICE_ERROR_INPUT, 180000},
        {"no output", [](VoiceCodecBlock* b) { b->outputBuffer = 0; }, VOICE_ERROR_OUTPUT, 12 + 363},
        {"output too small", [](VoiceCodecBlock* b) { b->outputCapacity = 374; }, VOICE_ERROR_OUTPUT, 375},
    };
    for (const Case& c : cases) {
        // A fresh valid block per case, so that a refusal can come from the one spoiled field
        // alone.
        VoiceCodecBlock b = CompressBlock(pcm, out);
        c.spoil(&b);
        // A nonzero mark: the zero expected below must have been written by the refusing call and
        // cannot be left over from the setup.
        b.outputLength = 77;
        EXPECT_EQ(VoiceCompressBlock(&b), c.result) << c.what;
        EXPECT_EQ(uint32_t{b.errorDetail}, c.detail) << c.what;
        EXPECT_EQ(uint32_t{b.outputLength}, 0u) << c.what;
    }
    // Without a block there is nowhere to put a detail, so the result is all that can be checked.
    EXPECT_EQ(VoiceCompressBlock(nullptr), VOICE_ERROR_BLOCK);
}

TEST(VoiceCodec, DecompressChecksItsInput)
{
    std::vector<uint8_t> pcm = ToneRecording(440, VOICE_RECORD_RATE, 1000), packed, played;
    VoiceCodecBlock c = CompressBlock(pcm, packed);
    ASSERT_EQ(VoiceCompressBlock(&c), VOICE_OK);
    // Cut to the real stream, because its size becomes the input length below. With the zeros left
    // behind it, a sample count raised by four would still find enough bytes.
    packed.resize(c.outputLength);
    // A case spoils either the stream's header or the block. Bytes 8 to 11 of the header are the
    // sample count, low byte first; adding 4 to it asks for two bytes more than there are. An
    // input length of 11 is below the 12-byte header and gives an input error, while a stream cut
    // by one byte gives a stream error.
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>& stream, VoiceCodecBlock* b);
        uint16_t result;
    } cases[] = {
        {"not ours", [](std::vector<uint8_t>& s, VoiceCodecBlock*) { s[0] = 'X'; }, VOICE_ERROR_STREAM},
        {"version", [](std::vector<uint8_t>& s, VoiceCodecBlock*) { s[2] = 9; }, VOICE_ERROR_STREAM},
        {"step index", [](std::vector<uint8_t>& s, VoiceCodecBlock*) { s[3] = 89; }, VOICE_ERROR_STREAM},
        {"rate", [](std::vector<uint8_t>& s, VoiceCodecBlock*) { s[4] = 0; }, VOICE_ERROR_STREAM},
        {"more samples than bytes", [](std::vector<uint8_t>& s, VoiceCodecBlock*) { s[8] += 4; }, VOICE_ERROR_STREAM},
        {"zero samples", [](std::vector<uint8_t>& s, VoiceCodecBlock*) { s[8] = s[9] = s[10] = s[11] = 0; },
         VOICE_ERROR_STREAM},
        {"huge sample count",
         [](std::vector<uint8_t>& s, VoiceCodecBlock* b) {
             // With this count, (count + 1) / 2 wraps to 0 in 32 bits, and a check made that way
             // would find the stream long enough. The input length is raised as well, so that the
             // length alone cannot be the reason for the refusal.
             s[8] = s[9] = s[10] = s[11] = 0xFF;
             b->inputLength = 0xFFFFFFFFu;
         },
         VOICE_ERROR_STREAM},
        {"cut short", [](std::vector<uint8_t>&, VoiceCodecBlock* b) { b->inputLength -= 1; }, VOICE_ERROR_STREAM},
        {"header only", [](std::vector<uint8_t>&, VoiceCodecBlock* b) { b->inputLength = 11; }, VOICE_ERROR_INPUT},
        {"no input", [](std::vector<uint8_t>&, VoiceCodecBlock* b) { b->inputBuffer = 0; }, VOICE_ERROR_INPUT},
        {"input format", [](std::vector<uint8_t>&, VoiceCodecBlock* b) { b->inputFormat = VOICE_FORMAT_PCM16; },
         VOICE_ERROR_FORMAT},
        {"sample width", [](std::vector<uint8_t>&, VoiceCodecBlock* b) { b->outputSampleBytes = 0; },
         VOICE_ERROR_FORMAT},
        {"gain", [](std::vector<uint8_t>&, VoiceCodecBlock* b) { b->outputGain = 0xFFFFFFFFu; }, VOICE_ERROR_FORMAT},
        {"capacity", [](std::vector<uint8_t>&, VoiceCodecBlock* b) { b->outputCapacity = 100; }, VOICE_ERROR_OUTPUT},
        {"no output", [](std::vector<uint8_t>&, VoiceCodecBlock* b) { b->outputBuffer = 0; }, VOICE_ERROR_OUTPUT},
    };
    for (const Case& c : cases) {
        // A copy per case keeps the damage from reaching the next one. The spoilers change bytes
        // in place, so the address already in the block stays valid.
        std::vector<uint8_t> stream = packed;
        VoiceCodecBlock d = DecompressBlock(stream.data(), uint32_t(stream.size()), played);
        c.spoil(stream, &d);
        EXPECT_EQ(VoiceDecompressBlock(&d), c.result) << c.what;
        EXPECT_EQ(uint32_t{d.outputLength}, 0u) << c.what;
        EXPECT_EQ(played[0], 0xEE) << c.what << ": nothing written";
    }
    // The largest stream the decoder takes fills exactly 128000 bytes.
    std::vector<uint8_t> big(VoiceStreamBytes(64000), 0);
    // The first eight header bytes come from a real stream; the sample count behind them is set by
    // hand. 64000 is 0xFA00, so byte 8 gets 0x00, byte 9 gets 0xFA, and the upper two stay zero.
    std::memcpy(big.data(), packed.data(), 8);
    big[8] = uint8_t(64000 & 0xFF);
    big[9] = uint8_t(64000 >> 8);
    VoiceCodecBlock d = DecompressBlock(big.data(), uint32_t(big.size()), played);
    ASSERT_EQ(VoiceDecompressBlock(&d), VOICE_OK);
    EXPECT_EQ(uint32_t{d.outputLength}, 128000u);
    EXPECT_EQ(played[128000], 0xEE);
    // Two more samples need one more byte, so the stream is complete and the output limit is the
    // one thing it breaks. The append may move the vector, which is why the block is built again
    // below.
    big.push_back(0);
    big[8] = uint8_t(64002 & 0xFF);
    big[9] = uint8_t(64002 >> 8);
    d = DecompressBlock(big.data(), uint32_t(big.size()), played);
    EXPECT_EQ(VoiceDecompressBlock(&d), VOICE_ERROR_STREAM) << "beyond 128000 bytes";
}

}  // namespace
