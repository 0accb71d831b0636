// The parameter block the game hands to the voice kit's two entry points
// (compress: RT32CMP.dll ordinal 130; decompress: RT32DCMP.dll ordinal 160).
// Both sides include this header, so the layout is fixed in one place: 126
// bytes, little-endian, packed, buffers as 32-bit addresses. The caller
// zero-fills the block before each call; words not named here stay 0.
#ifndef VOICEKIT_VOICE_BLOCK_H
#define VOICEKIT_VOICE_BLOCK_H

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define VOICEKIT_CALL __cdecl
#else
#define VOICEKIT_CALL
#endif

enum : uint32_t {
    VOICE_FORMAT_PCM16 = 0x00020200,       // 16-bit mono PCM
    VOICE_FORMAT_COMPRESSED = 0x00020201,  // the kit's compressed stream
    VOICE_COMPRESS_OPTIONS = 0x01000001,   // what the game asks of the compressor
    VOICE_BLOCK_BYTES = 126,
    VOICE_RECORD_RATE = 11025,
    VOICE_PLAY_RATE = 8000,
    VOICE_COMPRESSED_LIMIT = 16000,  // the game's compress output buffer
    VOICE_DECOMPRESSED_LIMIT = 128000,  // the game's decompress output buffer
};

// Results (0 success) and what the error detail then holds.
enum : uint16_t {
    VOICE_OK = 0,
    VOICE_ERROR_BLOCK = 1,     // block size not 126 (detail: the size)
    VOICE_ERROR_FORMAT = 2,    // formats, rates or sample widths not the kit's (detail: the word)
    VOICE_ERROR_INPUT = 3,     // no input, or a length the format cannot have (detail: the length)
    VOICE_ERROR_OUTPUT = 4,    // no output buffer, or too small (detail: the bytes needed)
    VOICE_ERROR_STREAM = 5,    // a compressed stream that is not ours or is damaged (detail: offset)
};

#pragma pack(push, 1)
struct VoiceCodecBlock {
    uint16_t blockSize;        // 0: 126
    uint8_t unused2[6];
    uint32_t inputFormat;      // 8
    uint32_t inputBuffer;      // 12: address of the input
    uint32_t inputLength;      // 16: bytes
    uint32_t unused20;
    uint32_t inputRate;        // 24: compress 11025
    uint16_t inputSampleBytes; // 28: compress 2
    uint32_t outputFormat;     // 30
    uint32_t outputBuffer;     // 34: address of the output
    uint32_t outputCapacity;   // 38: compress 16000; decompress 0 (the fixed 128000)
    uint32_t outputLength;     // 42: written by the kit
    uint32_t outputRate;       // 46: 8000
    uint16_t outputSampleBytes;// 50: decompress 2
    uint8_t unused52[10];
    uint32_t outputGain;       // 62: decompress 1.0 as a 32-bit float
    uint8_t unused66[8];
    uint32_t errorDetail;      // 74: written by the kit after a failure
    uint8_t unused78[12];
    uint32_t options;          // 90: compress 0x01000001
    uint8_t unused94[32];
};
#pragma pack(pop)

static_assert(sizeof(VoiceCodecBlock) == VOICE_BLOCK_BYTES, "the block is 126 bytes");
static_assert(offsetof(VoiceCodecBlock, inputFormat) == 8 && offsetof(VoiceCodecBlock, inputBuffer) == 12 &&
                  offsetof(VoiceCodecBlock, inputLength) == 16,
              "input words at 8, 12, 16");
static_assert(offsetof(VoiceCodecBlock, inputRate) == 24 && offsetof(VoiceCodecBlock, inputSampleBytes) == 28,
              "input rate at 24, sample bytes at 28");
static_assert(offsetof(VoiceCodecBlock, outputFormat) == 30 && offsetof(VoiceCodecBlock, outputBuffer) == 34 &&
                  offsetof(VoiceCodecBlock, outputCapacity) == 38 && offsetof(VoiceCodecBlock, outputLength) == 42,
              "output words at 30, 34, 38, 42");
static_assert(offsetof(VoiceCodecBlock, outputRate) == 46 && offsetof(VoiceCodecBlock, outputSampleBytes) == 50,
              "output rate at 46, sample bytes at 50");
static_assert(offsetof(VoiceCodecBlock, outputGain) == 62 && offsetof(VoiceCodecBlock, errorDetail) == 74 &&
                  offsetof(VoiceCodecBlock, options) == 90,
              "gain at 62, error detail at 74, options at 90");

// Buffers travel as 32-bit addresses: the game and the kit are 32-bit.
static_assert(sizeof(void*) == 4, "the block holds 32-bit addresses");
inline uint32_t VoiceAddress(const void* p) { return uint32_t(uintptr_t(p)); }
inline uint8_t* VoiceBuffer(uint32_t address) { return reinterpret_cast<uint8_t*>(uintptr_t(address)); }

// The two entry points, as each library exports them (by ordinal).
typedef uint16_t(VOICEKIT_CALL* VoiceKitEntry)(VoiceCodecBlock* block);
enum { VOICE_COMPRESS_ORDINAL = 130, VOICE_DECOMPRESS_ORDINAL = 160 };

#endif
