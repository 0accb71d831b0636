// Small RIFF files for the wave tests, built chunk by chunk.
#ifndef TESTS_MATCH_WAVE_BYTES_H
#define TESTS_MATCH_WAVE_BYTES_H

#include <cstdint>
#include <string>
#include <vector>

// Builds RIFF data from the inside out: AddLe writes numbers, Chunk puts a tag and a size before a
// body, and Riff joins finished chunks behind a form tag and wraps them once more. Sizes are not
// checked, so a caller can pass Chunk a false size word to get a damaged file.
typedef std::vector<uint8_t> WaveBytes;

// Low byte first: 44100 in 4 bytes gives 44 AC 00 00.
inline void AddLe(WaveBytes* out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

// A chunk: tag, the given size word, the body, a pad byte for odd bodies.
inline WaveBytes Chunk(const char* tag, const WaveBytes& body, uint32_t sizeWord)
{
    WaveBytes out(tag, tag + 4);
    AddLe(&out, sizeWord, 4);
    out.insert(out.end(), body.begin(), body.end());
    // The pad byte is not counted in the size word.
    if (body.size() & 1) out.push_back(0);
    return out;
}
inline WaveBytes Chunk(const char* tag, const WaveBytes& body)
{
    return Chunk(tag, body, uint32_t(body.size()));
}

// The 16 PCM-shaped format bytes.
inline WaveBytes FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    WaveBytes out;
    // Bytes per sample frame: 2 channels of 16 bits give 4.
    uint16_t align = uint16_t(channels * bits / 8);
    AddLe(&out, tag, 2);
    AddLe(&out, channels, 2);
    AddLe(&out, rate, 4);
    AddLe(&out, rate * align, 4);
    AddLe(&out, align, 2);
    AddLe(&out, bits, 2);
    return out;
}

inline WaveBytes Riff(const char* form, const std::vector<WaveBytes>& chunks)
{
    WaveBytes body(form, form + 4);
    for (const WaveBytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    return Chunk("RIFF", body);
}

inline WaveBytes Ramp(uint32_t count)
{
    WaveBytes out(count);
    for (uint32_t i = 0; i < count; ++i) out[i] = uint8_t(i * 7 + 3);
    return out;
}

inline WaveBytes Join(WaveBytes a, const WaveBytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

#endif
