// The voice kit's codec: 16-bit mono PCM recorded at 11025 Hz is resampled
// to 8000 Hz and packed as 4-bit adaptive differential samples behind a
// 12-byte header; the decoder checks the header and the length against each
// other before it writes a sample, and never writes more than the block
// allows. A full recording (64000 bytes, 2.9 s) compresses to 11622 bytes.
// Portable: the two libraries wrap these, and the host tree tests them.
#ifndef VOICEKIT_VOICE_CODEC_H
#define VOICEKIT_VOICE_CODEC_H

#include <cstdint>

#include "voicekit/voice_block.h"

enum : uint32_t {
    VOICE_STREAM_HEADER_BYTES = 12,
    VOICE_STREAM_VERSION = 1,
    VOICE_STEP_INDEX_LAST = 88,
};

// Samples at 8000 Hz made from count samples at 11025 Hz (0 for none).
uint32_t VoiceResampledCount(uint32_t count);
// Bytes of the compressed stream of that many 8000 Hz samples.
inline uint32_t VoiceStreamBytes(uint32_t samples) { return VOICE_STREAM_HEADER_BYTES + (samples + 1) / 2; }

// The block operations behind ordinals 130 and 160: a result of VOICE_OK
// with outputLength written, or an error with errorDetail written (and
// outputLength 0).
uint16_t VoiceCompressBlock(VoiceCodecBlock* block);
uint16_t VoiceDecompressBlock(VoiceCodecBlock* block);

#endif
