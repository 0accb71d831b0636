// Clipped lines and ellipses of the 2D raster library.
#ifndef ENGINE_LINE_DRAW_H
#define ENGINE_LINE_DRAW_H

#include <cstdint>

#include "engine/window.h"

// LineDraw modes: the parameter is a colour, a 256-byte translation table
// (each pixel becomes table[pixel]), or a LinePixelFunction called with each
// pixel's pane-relative position (modes 2 and above).
enum { LINE_COLOUR = 0, LINE_TRANSLATE = 1, LINE_CALLBACK = 2 };

// Results beyond the common pane results.
enum { LINE_WHOLE = 0, LINE_CLIPPED = 1, LINE_INVISIBLE = 2 };

typedef void (*LinePixelFunction)(int32_t x, int32_t y);

// Draws the line between the pane-relative endpoints, both inclusive, one
// pixel per step of the major axis. A clipped line draws exactly the pixels
// of the unclipped line that lie in the clip rectangle.
int32_t LineDraw(const Pane* pane, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t mode,
                 intptr_t parameter);

// Outline and filled ellipse about a pane-relative centre, drawn with
// LineDraw in mode 0; 0, or the common pane results.
int32_t EllipseDraw(const Pane* pane, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t colour);
int32_t EllipseFill(const Pane* pane, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t colour);

#endif
