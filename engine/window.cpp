/*
 * Allocates and frees pixel surfaces and the rectangles on them, where a Pane only stores its
 * Window's pointer, so the two records are freed separately and the Window has to outlive drawing
 * through the Pane.
 */
#include "engine/window.h"

#include <cstdlib>

Window* WindowCreate(int32_t width, int32_t height) {
    if (width < 1 || height < 1) return nullptr;
    // The product is taken in 64 bits, since 65536 x 65536 is 2^32 and would wrap to 0 in 32 bits;
    // the next check then refuses it where size_t has 32 bits.
    uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (bytes > SIZE_MAX) return nullptr;
    Window* window = static_cast<Window*>(malloc(sizeof(Window)));
    if (!window) return nullptr;
    window->pixels = static_cast<uint8_t*>(malloc(static_cast<size_t>(bytes)));
    if (!window->pixels) {
        free(window);
        return nullptr;
    }
    window->widthMinus1 = width - 1;
    window->heightMinus1 = height - 1;
    window->word3 = 0;
    window->pixelCopy = nullptr;
    return window;
}

void WindowFree(Window* window) {
    if (!window) return;
    free(window->pixels);
    free(window);
}

Pane* PaneCreate(Window* window, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // 64-bit differences: coordinates far apart must not overflow.
    int64_t dx = static_cast<int64_t>(x1) - x0;
    int64_t dy = static_cast<int64_t>(y1) - y0;
    if (dx > -1 && dx < 1) return nullptr;
    if (dy > -1 && dy < 1) return nullptr;
    Pane* pane = static_cast<Pane*>(malloc(sizeof(Pane)));
    if (!pane) return nullptr;
    pane->window = window;
    pane->x0 = x0;
    pane->y0 = y0;
    pane->x1 = x1;
    pane->y1 = y1;
    return pane;
}

void PaneFree(Pane* pane) { free(pane); }
