/*
 * Flags every colour met inside the pane's clip rectangle in a 256-entry table, then walks the
 * table upward, which gives ascending order without duplicates or sorting.
 */
#include "engine/colour_scan.h"

#include "engine/raster.h"

int32_t ColourScan(const Pane* pane, uint8_t* list)
{
    RasterClip c;
    int32_t r = RasterClipPane(pane, &c);
    if (r) return r;
    bool used[256] = {};
    for (int64_t y = c.cy0; y <= c.cy1; ++y) {
        const uint8_t* row = c.pixels + y * c.pitch;
        for (int64_t x = c.cx0; x <= c.cx1; ++x) used[row[x]] = true;
    }
    int32_t n = 0;
    for (int32_t i = 0; i < 256; ++i)
        if (used[i]) {
            if (list) list[n] = uint8_t(i);
            ++n;
        }
    return n;
}
