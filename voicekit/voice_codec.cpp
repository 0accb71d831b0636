/*
 * Turns a block of 16-bit PCM into a stream of 4-bit difference codes at a lower rate, and back
 * again. Both block functions check the block's fields before they touch a buffer, and report a
 * refusal through one shared helper. Compression smooths, interpolates and encodes one output
 * sample at a time, so it needs no scratch buffer. Both directions step the same predictor and
 * step index, which must change identically on each side, so codes can only be decoded in order
 * from the state held in the header.
 */
#include "voicekit/voice_codec.h"

#include <cmath>
#include <cstring>

namespace {

// Step sizes of the 4-bit adaptive coder, growing by about 10% a step.
const int16_t kStepTable[VOICE_STEP_INDEX_LAST + 1] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// How the step index moves after each code (by its magnitude bits).
const int8_t kIndexStep[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

int32_t Clamp16(int32_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

// Adaptive state shared by both directions. Index must be within 0 to VOICE_STEP_INDEX_LAST before
// either method runs, since both look up the step first.
struct Coder {
    int32_t predictor;
    int32_t index;

    // The difference the code stands for, applied to the predictor.
    void Apply(uint8_t code)
    {
        const int32_t step = kStepTable[index];
        // The eighth of a step puts the result near the middle of the range a code covers. At
        // index 0 the step is 7, so code 6 gives 0 + 7 + 3 = 10 and moves the index to 6, where
        // the step is 13.
        int32_t diff = step >> 3;
        if (code & 4) diff += step;
        if (code & 2) diff += step >> 1;
        if (code & 1) diff += step >> 2;
        predictor = Clamp16(code & 8 ? predictor - diff : predictor + diff);
        index += kIndexStep[code & 7];
        // Keeps the next table lookup in bounds however long a run of small or large codes lasts.
        index = index < 0 ? 0 : index > int32_t(VOICE_STEP_INDEX_LAST) ? int32_t(VOICE_STEP_INDEX_LAST) : index;
    }
    // Picks the code by successive subtraction of the step, its half and its quarter. With
    // predictor 0 and step 7, sample 10 leaves 3 after the step and 0 after the half, giving code
    // 6. A larger jump saturates at magnitude 7, and the growing step catches up over the
    // following samples.
    uint8_t Encode(int32_t sample)
    {
        const int32_t step = kStepTable[index];
        int32_t delta = sample - predictor;
        uint8_t code = 0;
        if (delta < 0) {
            code = 8;
            delta = -delta;
        }
        if (delta >= step) {
            code |= 4;
            delta -= step;
        }
        if (delta >= step >> 1) {
            code |= 2;
            delta -= step >> 1;
        }
        if (delta >= step >> 2) code |= 1;
        Apply(code);  // the decoder's view, so both stay in step
        return code;
    }
};

// Built from bytes, low byte first, so neither buffer alignment nor host byte order matters; the
// cast restores the sign.
int16_t ReadSample(const uint8_t* pcm, uint32_t i) { return int16_t(pcm[2 * i] | (pcm[2 * i + 1] << 8)); }

// The recording smoothed by a [1 6 1] / 8 filter: the 8000 Hz stream keeps
// nothing above 4000 Hz, so this takes the edge off what would fold back
// while leaving the speech band (a quarter off at 2500 Hz).
int32_t Smoothed(const uint8_t* pcm, uint32_t count, uint32_t i)
{
    // At either end the edge sample stands in for its missing neighbour, so count must be at least
    // 1.
    const int32_t before = ReadSample(pcm, i > 0 ? i - 1 : 0);
    const int32_t after = ReadSample(pcm, i + 1 < count ? i + 1 : count - 1);
    return (before + 6 * ReadSample(pcm, i) + after + 4) >> 3;
}

// The block must not be null; callers test that first and return without a detail.
uint16_t Fail(VoiceCodecBlock* block, uint16_t result, uint32_t detail)
{
    block->outputLength = 0;
    block->errorDetail = detail;
    return result;
}

void Put16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
uint32_t Get16(const uint8_t* p) { return uint32_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }

}  // namespace

uint32_t VoiceResampledCount(uint32_t count)
{
    if (count == 0) return 0;
    // The last output instant never falls beyond the last input sample: 32000 samples give 31999 *
    // 8000 / 11025 = 23219, plus 1 for the sample at time zero. The product is taken in 64 bits
    // because it can exceed 32.
    return uint32_t(uint64_t(count - 1) * VOICE_PLAY_RATE / VOICE_RECORD_RATE) + 1;
}

uint16_t VoiceCompressBlock(VoiceCodecBlock* block)
{
    if (!block) return VOICE_ERROR_BLOCK;
    if (block->blockSize != VOICE_BLOCK_BYTES) return Fail(block, VOICE_ERROR_BLOCK, block->blockSize);
    if (block->inputFormat != VOICE_FORMAT_PCM16) return Fail(block, VOICE_ERROR_FORMAT, block->inputFormat);
    if (block->outputFormat != VOICE_FORMAT_COMPRESSED) return Fail(block, VOICE_ERROR_FORMAT, block->outputFormat);
    if (block->inputRate != VOICE_RECORD_RATE) return Fail(block, VOICE_ERROR_FORMAT, block->inputRate);
    if (block->inputSampleBytes != 2) return Fail(block, VOICE_ERROR_FORMAT, block->inputSampleBytes);
    if (block->outputRate != VOICE_PLAY_RATE) return Fail(block, VOICE_ERROR_FORMAT, block->outputRate);
    const uint32_t length = block->inputLength;
    if (block->inputBuffer == 0 || length < 2 || length % 2 != 0) return Fail(block, VOICE_ERROR_INPUT, length);
    const uint32_t count = length / 2;
    const uint32_t samples = VoiceResampledCount(count);
    if (uint64_t(samples) * 2 > VOICE_DECOMPRESSED_LIMIT) return Fail(block, VOICE_ERROR_INPUT, length);
    const uint32_t need = VoiceStreamBytes(samples);
    // The detail carries the size needed, so a caller can retry with a large enough buffer.
    if (block->outputBuffer == 0 || block->outputCapacity < need) return Fail(block, VOICE_ERROR_OUTPUT, need);

    const uint8_t* pcm = VoiceBuffer(block->inputBuffer);
    uint8_t* out = VoiceBuffer(block->outputBuffer);
    // The codes are ORed in below, so the bytes must start at zero. This happens before any input
    // is read, so the two buffers must not overlap.
    std::memset(out, 0, need);
    // Linear interpolation between the smoothed neighbours of each
    // 8000 Hz instant.
    auto resampled = [&](uint32_t j) {
        // The position is kept in units of 1/8000 of an input sample: j = 1 gives 11025, so i = 1
        // and frac = 3025.
        const uint64_t at = uint64_t(j) * VOICE_RECORD_RATE;
        const uint32_t i = uint32_t(at / VOICE_PLAY_RATE);
        const int32_t frac = int32_t(at % VOICE_PLAY_RATE);
        const int32_t a = Smoothed(pcm, count, i);
        const int32_t b = i + 1 < count ? Smoothed(pcm, count, i + 1) : a;
        return Clamp16(a + (b - a) * frac / int32_t(VOICE_PLAY_RATE));
    };
    // Starting at the first sample makes its difference 0, so no codes are spent climbing from
    // silence.
    Coder coder = {resampled(0), 0};
    out[0] = 'Z';
    out[1] = 'V';
    out[2] = VOICE_STREAM_VERSION;
    out[3] = 0;  // first step index
    Put16(out + 4, VOICE_PLAY_RATE);
    Put16(out + 6, uint32_t(uint16_t(int16_t(coder.predictor))));
    Put16(out + 8, samples);
    Put16(out + 10, samples >> 16);
    for (uint32_t j = 0; j < samples; ++j) {
        const uint8_t code = coder.Encode(resampled(j));
        // The even sample takes the low half of the byte; an odd total leaves the last high half
        // zero.
        out[VOICE_STREAM_HEADER_BYTES + j / 2] |= uint8_t(j % 2 == 0 ? code : code << 4);
    }
    block->outputLength = need;
    block->errorDetail = 0;
    return VOICE_OK;
}

uint16_t VoiceDecompressBlock(VoiceCodecBlock* block)
{
    if (!block) return VOICE_ERROR_BLOCK;
    if (block->blockSize != VOICE_BLOCK_BYTES) return Fail(block, VOICE_ERROR_BLOCK, block->blockSize);
    if (block->inputFormat != VOICE_FORMAT_COMPRESSED) return Fail(block, VOICE_ERROR_FORMAT, block->inputFormat);
    if (block->outputFormat != VOICE_FORMAT_PCM16) return Fail(block, VOICE_ERROR_FORMAT, block->outputFormat);
    if (block->outputRate != VOICE_PLAY_RATE) return Fail(block, VOICE_ERROR_FORMAT, block->outputRate);
    if (block->outputSampleBytes != 2) return Fail(block, VOICE_ERROR_FORMAT, block->outputSampleBytes);
    float gain = 1.0f;
    // The field holds the bits of a float, and all bits zero selects unity gain.
    if (block->outputGain != 0) std::memcpy(&gain, &block->outputGain, sizeof gain);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(gain >= 0.0f && gain <= 16.0f)) return Fail(block, VOICE_ERROR_FORMAT, block->outputGain);
    const uint32_t length = block->inputLength;
    if (block->inputBuffer == 0 || length < VOICE_STREAM_HEADER_BYTES) return Fail(block, VOICE_ERROR_INPUT, length);

    const uint8_t* in = VoiceBuffer(block->inputBuffer);
    // For stream errors the detail is the offset of the header field that was refused.
    if (in[0] != 'Z' || in[1] != 'V') return Fail(block, VOICE_ERROR_STREAM, 0);
    if (in[2] != VOICE_STREAM_VERSION) return Fail(block, VOICE_ERROR_STREAM, 2);
    if (in[3] > VOICE_STEP_INDEX_LAST) return Fail(block, VOICE_ERROR_STREAM, 3);
    if (Get16(in + 4) != VOICE_PLAY_RATE) return Fail(block, VOICE_ERROR_STREAM, 4);
    const uint32_t samples = Get32(in + 8);
    // The upper bound is tested before the size is computed, so neither that sum nor samples * 2
    // below can wrap. Requiring the exact length keeps every code read inside the input.
    if (samples == 0 || samples > VOICE_DECOMPRESSED_LIMIT / 2 || VoiceStreamBytes(samples) != length)
        return Fail(block, VOICE_ERROR_STREAM, 8);
    // A capacity of 0 means the format's limit, which also caps larger values.
    const uint32_t capacity = block->outputCapacity != 0 && block->outputCapacity < VOICE_DECOMPRESSED_LIMIT
                                  ? block->outputCapacity
                                  : uint32_t(VOICE_DECOMPRESSED_LIMIT);
    if (block->outputBuffer == 0 || samples * 2 > capacity) return Fail(block, VOICE_ERROR_OUTPUT, samples * 2);

    uint8_t* out = VoiceBuffer(block->outputBuffer);
    // The int16_t cast brings back the sign of a negative starting predictor.
    Coder coder = {int16_t(Get16(in + 6)), in[3]};
    const bool unity = gain == 1.0f;
    for (uint32_t j = 0; j < samples; ++j) {
        const uint8_t byte = in[VOICE_STREAM_HEADER_BYTES + j / 2];
        coder.Apply(j % 2 == 0 ? byte & 15 : byte >> 4);
        // Gain affects only the written value; scaling the predictor itself would make every later
        // sample drift from the encoder's.
        int32_t v = unity ? coder.predictor : Clamp16(int32_t(std::lround(coder.predictor * gain)));
        Put16(out + 2 * j, uint32_t(uint16_t(int16_t(v))));
    }
    block->outputLength = samples * 2;
    block->errorDetail = 0;
    return VOICE_OK;
}
