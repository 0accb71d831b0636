// Shared pieces of the fuzz targets: an exact-size copy of the input and a
// canvas whose pixels outside the drawing pane must stay untouched.
#ifndef TESTS_FUZZ_FUZZ_CHECK_H
#define TESTS_FUZZ_FUZZ_CHECK_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/window.h"

struct FuzzCanvas {
    enum { W = 96, H = 64, MARK = 0xA5 };
    uint8_t pixels[W * H];
    Window window;
    FuzzCanvas()
    {
        memset(pixels, MARK, sizeof pixels);
        window = Window{pixels, W - 1, H - 1, 0, nullptr};
    }
    // Aborts when a pixel outside the inclusive Window rectangle changed.
    void CheckOnlyInside(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
    {
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                if ((x < x0 || x > x1 || y < y0 || y > y1) && pixels[y * W + x] != MARK) abort();
    }
};

// The input on a heap block of exactly its size, so that ASan sees any read
// past the end.
struct FuzzInput {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size;
    FuzzInput(const uint8_t* data, size_t n) : bytes(new uint8_t[n ? n : 1]), size(uint32_t(n))
    {
        if (n) memcpy(bytes.get(), data, n);
    }
};

#endif
