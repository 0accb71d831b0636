// A Window on a heap block of exactly its size, filled with a marker, so
// that tests see every pixel a drawing operation changed and ASan sees any
// write beside it.
#ifndef TESTS_ENGINE_CANVAS_H
#define TESTS_ENGINE_CANVAS_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/window.h"

struct Canvas {
    enum { MARK = 0xEE };
    std::unique_ptr<uint8_t[]> pixels;
    Window window{};
    int32_t width, height;

    Canvas(int32_t w, int32_t h, uint8_t fill = MARK) : pixels(new uint8_t[size_t(w) * h]), width(w), height(h)
    {
        memset(pixels.get(), fill, size_t(w) * h);
        window.pixels = pixels.get();
        window.widthMinus1 = w - 1;
        window.heightMinus1 = h - 1;
    }
    Pane MakePane(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return Pane{&window, x0, y0, x1, y1}; }
    Pane Whole() { return MakePane(0, 0, width - 1, height - 1); }
    uint8_t& At(int32_t x, int32_t y) { return pixels[size_t(y) * width + x]; }
    // Pixels that differ from the marker.
    int32_t Changed() const
    {
        int32_t n = 0;
        for (int32_t i = 0; i < width * height; ++i) n += pixels[i] != MARK;
        return n;
    }
    // True when nothing outside the inclusive rectangle differs from the marker.
    bool OnlyInside(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
    {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if ((x < x0 || x > x1 || y < y0 || y > y1) && pixels[size_t(y) * width + x] != MARK)
                    return false;
        return true;
    }
};

// A file image on a heap block of exactly its length, so that ASan reports
// any read past its end.
struct ExactFile {
    std::unique_ptr<uint8_t[]> data;
    uint32_t length;
    ExactFile(const std::vector<uint8_t>& bytes, size_t n)
        : data(new uint8_t[n ? n : 1]), length(uint32_t(n))
    {
        if (n) memcpy(data.get(), bytes.data(), n);
    }
    explicit ExactFile(const std::vector<uint8_t>& bytes) : ExactFile(bytes, bytes.size()) {}
};

#endif
