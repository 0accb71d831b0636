// Test recordings: a sine tone as 16-bit mono PCM bytes, and the pitch of
// decoded samples by their rising zero crossings.
#ifndef TESTS_VOICEKIT_VOICE_TONE_H
#define TESTS_VOICEKIT_VOICE_TONE_H

#include <cmath>
#include <cstdint>
#include <vector>

// Low byte first, starting at phase zero, so a test can compute the expected value of sample i by
// itself. The amplitude must stay within 32767 to fit a sample.
inline std::vector<uint8_t> ToneRecording(double hz, uint32_t rate, uint32_t samples, double amplitude = 12000)
{
    std::vector<uint8_t> pcm(samples * 2);
    for (uint32_t i = 0; i < samples; ++i) {
        int16_t v = int16_t(std::lround(amplitude * std::sin(2 * 3.14159265358979323846 * hz * i / rate)));
        pcm[2 * i] = uint8_t(v);
        pcm[2 * i + 1] = uint8_t(uint16_t(v) >> 8);
    }
    return pcm;
}

// The bytes join as an int and the cast restores the sign: 0xFF, 0xFF gives 65535, then -1.
inline int16_t SampleAt(const uint8_t* pcm, uint32_t i) { return int16_t(pcm[2 * i] | (pcm[2 * i + 1] << 8)); }

inline double PitchOf(const uint8_t* pcm, uint32_t samples, uint32_t rate)
{
    uint32_t first = 0, last = 0, crossings = 0;
    for (uint32_t i = 1; i < samples; ++i) {
        if (SampleAt(pcm, i - 1) < 0 && SampleAt(pcm, i) >= 0) {
            if (crossings == 0) first = i;
            last = i;
            crossings += 1;
        }
    }
    // One crossing spans no period, and first would equal last in the division below.
    if (crossings < 2) return 0;
    // Whole periods over the samples they span, so rounding a crossing to a sample matters less
    // the longer the tone.
    return double(crossings - 1) * rate / double(last - first);
}

#endif
