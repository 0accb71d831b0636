// A small picture for the bitmap tests: indices below colours in a pattern
// that differs in every row and column, and a 256-entry colour table whose
// entries all differ.
#ifndef TESTS_SHELL_BMP_FIXTURE_H
#define TESTS_SHELL_BMP_FIXTURE_H

#include "tools/writers/image_writers.h"

inline Picture BmpFixture(int32_t w, int32_t h, uint32_t colours)
{
    Picture p;
    p.width = w;
    p.height = h;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) p.pixels.push_back(uint8_t((x * 3 + y * 7 + x * y) % colours));
    for (int i = 0; i < 256; ++i) {
        p.rgb.push_back(uint8_t(i * 8 + 1));
        p.rgb.push_back(uint8_t(i * 4 + 2));
        p.rgb.push_back(uint8_t(255 - i));
    }
    return p;
}

#endif
