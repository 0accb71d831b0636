// Drawing targets shared by the 3D library and the 2D raster library: an
// 8-bit Window and an inclusive rectangle (Pane) on it.
#ifndef ENGINE_WINDOW_H
#define ENGINE_WINDOW_H

#include <cstddef>
#include <cstdint>

// Five 32-bit words. widthMinus1 doubles as the row pitch minus 1, so a
// locked display surface with padded rows still addresses correctly.
struct Window {
    uint8_t* pixels;       // word 0: row-major 8-bit pixels
    int32_t widthMinus1;   // word 1: row pitch - 1
    int32_t heightMinus1;  // word 2
    int32_t word3;         // word 3: 0 from WindowCreate, not used by the library
    uint8_t* pixelCopy;    // word 4: the screen Window keeps its pixel address here too
};

// Five 32-bit words: the Window and an inclusive rectangle on it. Drawing
// code clamps the rectangle to the Window.
struct Pane {
    Window* window;
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(Window) == 20, "Window is five 32-bit words");
static_assert(offsetof(Window, pixelCopy) == 16, "Window word 4");
static_assert(sizeof(Pane) == 20, "Pane is five 32-bit words");
static_assert(offsetof(Pane, y1) == 16, "Pane word 4");
#endif

// Null when either size is below 1 or an allocation fails; pixels uncleared.
Window* WindowCreate(int32_t width, int32_t height);
// Frees the pixels, then the record. Null is ignored.
void WindowFree(Window* window);

// Null when |x1 - x0| < 1 or |y1 - y0| < 1, or when out of memory. The
// coordinates are stored as given (x1 may lie left of x0).
Pane* PaneCreate(Window* window, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Frees the record. Null is ignored.
void PaneFree(Pane* pane);

#endif
