/*
 * Copies one row of pixels into a pane, trimming it to the clip rectangle, whose bounds are
 * inclusive.
 */
#include "engine/image.h"

#include <cstring>

#include "engine/raster.h"

int32_t PaneWriteRow(const Pane* pane, int32_t row, const uint8_t* source, int32_t count)
{
    RasterClip c;
    int32_t r = RasterClipPane(pane, &c);
    if (r) return r;
    int64_t py = int64_t(pane->y0) + row;
    if (py < c.cy0 || py > c.cy1 || count <= 0) return 0;
    int64_t first = pane->x0, last = int64_t(pane->x0) + count - 1;
    int64_t from = first > c.cx0 ? first : c.cx0;
    int64_t to = last < c.cx1 ? last : c.cx1;
    if (from > to) return 0;
    // With first = -3 and cx0 = 0, the copy starts at source[3].
    memcpy(c.pixels + py * c.pitch + from, source + (from - first), size_t(to - from + 1));
    return 0;
}
