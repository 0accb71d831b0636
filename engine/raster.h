// The 2D raster library's shared clipping rule and its pane operations:
// pixels, fills, copies and scrolling on 8-bit Windows.
#ifndef ENGINE_RASTER_H
#define ENGINE_RASTER_H

#include <cstdint>

#include "engine/window.h"

// Common results of every pane operation.
enum {
    RASTER_NO_WINDOW = -1,   // the Window has no width or no height
    RASTER_CLIPPED_AWAY = -2, // the clip rectangle is empty
    RASTER_OUTSIDE = -3,     // the pixel lies outside the clip rectangle
};

// A pane's rectangle clamped to its Window, in Window pixels, inclusive.
// pitch is the Window's row length (width-minus-one + 1).
struct RasterClip {
    uint8_t* pixels;
    int32_t pitch;
    int32_t height;
    int32_t cx0, cy0, cx1, cy1;
};

// 0 with the clip filled in, or RASTER_NO_WINDOW / RASTER_CLIPPED_AWAY.
// A null pane, Window or pixel pointer counts as a Window without size.
int32_t RasterClipPane(const Pane* pane, RasterClip* clip);

// The pixel's old value after writing colour; RASTER_OUTSIDE off the clip.
int32_t PixelWrite(const Pane* pane, int32_t x, int32_t y, int32_t colour);
// The pixel's value, with the results of PixelWrite.
int32_t PixelRead(const Pane* pane, int32_t x, int32_t y);
// Fills the clip rectangle; 0.
int32_t PaneFill(const Pane* pane, int32_t colour);
// Fills every other pixel of the clipped rectangle (pane-relative corners,
// inclusive, in any order); the pattern shifts by one on alternate rows.
int32_t RectFillCheckered(const Pane* pane, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          int32_t colour);

// PaneCopyOrFill's fill argument that asks for a copy.
enum { PANE_COPY = -1 };

// Copies the part of the source pane at (sx, sy) that overlaps the
// destination pane at (dx, dy); both offsets are pane-relative. Overlapping
// areas of one Window copy correctly. fill 0..255 fills that area of the
// destination instead. 0, or the common results of either pane.
int32_t PaneCopyOrFill(const Pane* source, int32_t sx, int32_t sy, const Pane* destination,
                       int32_t dx, int32_t dy, int32_t fill);

// PaneScroll mode that wraps the contents round through a scratch Window.
enum { PANE_SCROLL_WRAP = 1 };

// Scrolls the pane's clip rectangle by (dx, dy). Mode PANE_SCROLL_WRAP takes
// a Window* scratch as parameter (at least as large as the clip rectangle;
// a smaller one is refused with RASTER_NO_WINDOW); any other mode fills what
// is uncovered with the colour in parameter.
int32_t PaneScroll(const Pane* pane, int32_t dx, int32_t dy, int32_t mode, intptr_t parameter);

#endif
