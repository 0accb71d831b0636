// The two libraries as the game meets them: loaded by path, each entry found
// by its ordinal alone, a recording through both with the game's block.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/voicekit/voice_tone.h"
#include "voicekit/voice_block.h"

namespace {

// The module is kept beside its entry so that the test can look up other ordinals in it and free
// it at the end; the entry is valid only while the module is loaded.
struct Kit {
    HMODULE module;
    VoiceKitEntry entry;
};

// A failed load is recorded without stopping the test here and comes back as two nulls, so the
// caller has to check the entry before calling it.
Kit Load(const char* dll, int ordinal)
{
    std::string path = std::string(ZX_VOICEKIT_DIR) + "\\" + dll;
    // The configured folder may use forward slashes, and LoadLibrary wants backslashes in a path.
    for (char& c : path)
        if (c == '/') c = '\\';
    HMODULE m = LoadLibraryA(path.c_str());
    EXPECT_NE(m, nullptr) << path;
    if (!m) return {nullptr, nullptr};
    // The ordinal takes the place of the name pointer in the call; MAKEINTRESOURCEA packs it that
    // way.
    return {m, reinterpret_cast<VoiceKitEntry>(reinterpret_cast<void*>(GetProcAddress(m, MAKEINTRESOURCEA(ordinal))))};
}

TEST(VoiceKitLibraries, BothByOrdinalWithTheGamesBlock)
{
    Kit cmp = Load("RT32CMP.dll", VOICE_COMPRESS_ORDINAL);
    Kit dcmp = Load("RT32DCMP.dll", VOICE_DECOMPRESS_ORDINAL);
    ASSERT_NE(cmp.entry, nullptr);
    ASSERT_NE(dcmp.entry, nullptr);
    EXPECT_EQ(GetProcAddress(cmp.module, "cmpToolVoxCompress"), nullptr) << "exported by ordinal only";
    EXPECT_EQ(GetProcAddress(cmp.module, MAKEINTRESOURCEA(VOICE_DECOMPRESS_ORDINAL)), nullptr);
    EXPECT_EQ(GetProcAddress(dcmp.module, MAKEINTRESOURCEA(VOICE_COMPRESS_ORDINAL)), nullptr);

    std::vector<uint8_t> pcm = ToneRecording(440, VOICE_RECORD_RATE, 11025);
    std::vector<uint8_t> packed(VOICE_COMPRESSED_LIMIT), played(VOICE_DECOMPRESSED_LIMIT);
    // The block as the game fills it, byte by byte at the fixed offsets.
    uint8_t raw[VOICE_BLOCK_BYTES] = {};
    // Copied bytewise because the block is packed: several 32-bit fields sit at offsets such as 30
    // and 34, which are not multiples of four.
    auto put32 = [&](int at, uint32_t v) { std::memcpy(raw + at, &v, 4); };
    auto put16 = [&](int at, uint16_t v) { std::memcpy(raw + at, &v, 2); };
    put16(0, 126);
    put32(8, 0x00020200);
    put32(12, VoiceAddress(pcm.data()));
    put32(16, uint32_t(pcm.size()));
    put32(24, 11025);
    put16(28, 2);
    put32(30, 0x00020201);
    put32(34, VoiceAddress(packed.data()));
    put32(38, 16000);
    put32(46, 8000);
    put32(90, 0x01000001);
    ASSERT_EQ(cmp.entry(reinterpret_cast<VoiceCodecBlock*>(raw)), 0);
    uint32_t packedLength;
    std::memcpy(&packedLength, raw + 42, 4);
    // One second of sound becomes 8000 samples at the play rate: 4000 bytes and the 12 of the
    // header, 4012 in all.
    EXPECT_EQ(packedLength, 12u + (8000 + 1) / 2);

    // The same bytes serve both calls, so the compressor's fields are cleared first. The packed
    // length has been copied out before this.
    std::memset(raw, 0, sizeof raw);
    put16(0, 126);
    put32(8, 0x00020201);
    put32(12, VoiceAddress(packed.data()));
    put32(16, packedLength);
    put32(30, 0x00020200);
    put32(34, VoiceAddress(played.data()));
    put32(46, 8000);
    put16(50, 2);
    const float one = 1.0f;
    std::memcpy(raw + 62, &one, 4);
    ASSERT_EQ(dcmp.entry(reinterpret_cast<VoiceCodecBlock*>(raw)), 0);
    uint32_t playedLength;
    std::memcpy(&playedLength, raw + 42, 4);
    EXPECT_EQ(playedLength, 16000u);
    EXPECT_NEAR(PitchOf(played.data(), playedLength / 2, 8000), 440, 4.4);

    // A damaged stream: a result and a detail, no output.
    packed[0] = 'X';
    // The rest of the block still holds the request that just succeeded, with the same addresses,
    // so the damaged first byte of the stream is what makes the difference.
    put32(42, 0);
    EXPECT_EQ(dcmp.entry(reinterpret_cast<VoiceCodecBlock*>(raw)), VOICE_ERROR_STREAM);
    uint32_t detail;
    std::memcpy(&detail, raw + 74, 4);
    EXPECT_EQ(detail, 0u);
    FreeLibrary(cmp.module);
    FreeLibrary(dcmp.module);
}

}  // namespace
