// Builds the bytes of a .ppl palette file for tests: inverse table (nearest
// used entry of each RGB555 value, first of equals), colours, used flags.
#ifndef TESTS_ENGINE_PPL_BYTES_H
#define TESTS_ENGINE_PPL_BYTES_H

#include <cstdint>
#include <vector>

struct PplEntries {
    uint16_t colour[256] = {};
    uint8_t used[256] = {};
    void Set(int index, uint16_t rgb555) {
        colour[index] = rgb555;
        used[index] = 1;
    }
};

inline std::vector<uint8_t> PplBytes(const PplEntries& e) {
    std::vector<uint8_t> out(33536, 0);
    for (uint32_t c = 0; c < 32768; ++c) {
        int r = (c >> 10) & 31, g = (c >> 5) & 31, b = c & 31;
        int best = -1, bestDistance = 1 << 30;
        for (int i = 0; i < 256; ++i) {
            if (!e.used[i]) continue;
            int dr = r - ((e.colour[i] >> 10) & 31), dg = g - ((e.colour[i] >> 5) & 31),
                db = b - (e.colour[i] & 31);
            int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        out[c] = static_cast<uint8_t>(best < 0 ? 0 : best);
    }
    for (int i = 0; i < 256; ++i) {
        out[32768 + 2 * i] = static_cast<uint8_t>(e.colour[i] & 0xFF);
        out[32768 + 2 * i + 1] = static_cast<uint8_t>(e.colour[i] >> 8);
        out[33280 + i] = e.used[i];
    }
    return out;
}

// A palette with black at 0, white at 1, pure red at 2 and a grey ramp and
// a few primaries after, so that shade rows land on distinct entries.
inline PplEntries TestPalette() {
    PplEntries e;
    e.Set(0, 0x0000);
    e.Set(1, 0x7FFF);
    e.Set(2, 0x7C00);
    e.Set(3, 0x03E0);
    e.Set(4, 0x001F);
    for (int r = 0; r < 32; ++r) e.Set(8 + r, static_cast<uint16_t>(r << 10));  // red ramp
    for (int g = 0; g < 32; ++g) e.Set(40 + g, static_cast<uint16_t>((g << 10) | (g << 5) | g));
    return e;
}

#endif
