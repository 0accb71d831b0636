/*
 * Copies one pane onto another pixel by pixel in a scattered order, a limited number per call. A
 * shift register steps through every non-zero position once, and its state is returned so that the
 * next call can resume; the destination must keep its size meanwhile, since that fixes the
 * register's width.
 */
#include "engine/colour_scan.h"
#include "engine/raster.h"

// Maximal-length tap masks for 2 to 32 bits, shifting right.
static const uint32_t TapMasks[33] = {
    0,          0,          0x3,        0x6,        0xC,        0x14,       0x30,       0x60,
    0xB8,       0x110,      0x240,      0x500,      0x829,      0x100D,     0x2015,     0x6000,
    0xD008,     0x12000,    0x20400,    0x40023,    0x90000,    0x140000,   0x300000,   0x420000,
    0xE10000,   0x1200000,  0x2000023,  0x4000013,  0x9000000,  0x14000000, 0x20000029, 0x48000000,
    0x80200003,
};

uint32_t DissolveTapMask(int32_t bits) { return bits >= 2 && bits <= 32 ? TapMasks[bits] : 0; }

// Bits needed for the values 0..n-1.
static int32_t BitsFor(int64_t n)
{
    // 320 values need 9 bits, as 256 < 320 <= 512; a single value needs none.
    int32_t b = 0;
    while (b < 40 && (int64_t(1) << b) < n) ++b;
    return b;
}

static void CopyAt(const Pane* s, const RasterClip& sc, const Pane* d, const RasterClip& dc, int64_t x, int64_t y,
                   int32_t* count)
{
    int64_t sx = s->x0 + x, sy = s->y0 + y, dx = d->x0 + x, dy = d->y0 + y;
    if (sx < sc.cx0 || sx > sc.cx1 || sy < sc.cy0 || sy > sc.cy1) return;
    if (dx < dc.cx0 || dx > dc.cx1 || dy < dc.cy0 || dy > dc.cy1) return;
    dc.pixels[dy * dc.pitch + dx] = sc.pixels[sy * sc.pitch + sx];
    // Only copied pixels use up the count; positions outside either clip cost nothing.
    --*count;
}

uint32_t PaneDissolve(const Pane* source, const Pane* destination, int32_t count, uint32_t state)
{
    RasterClip sc, dc;
    if (state == PANE_DISSOLVE_DONE || RasterClipPane(source, &sc) || RasterClipPane(destination, &dc))
        return PANE_DISSOLVE_DONE;
    int32_t colBits = BitsFor(int64_t(destination->x1) - destination->x0 + 1);
    int32_t rowBits = BitsFor(int64_t(destination->y1) - destination->y0 + 1);
    int32_t bits = colBits + rowBits < 2 ? 2 : colBits + rowBits;
    if (bits > 31) return PANE_DISSOLVE_DONE;  // no pane of this memory model is that large
    // The low colBits of the state are the column and the rest the row. In a 2 x 2 pane the mask
    // is 3 and the states run 1, 3, 2, giving (1,0), (1,1), (0,1), then (0,0) last.
    uint32_t mask = TapMasks[bits], colMask = (1u << colBits) - 1;
    while (count > 0) {
        // State 0 means a fresh start, so coming back to 1 from any other state marks a full
        // cycle.
        uint32_t next = state == 0 ? 1 : (state >> 1) ^ ((state & 1) ? mask : 0);
        if (next == 1 && state != 0) {
            // Position 0 never occurs in the register; it ends the sequence.
            CopyAt(source, sc, destination, dc, 0, 0, &count);
            return PANE_DISSOLVE_DONE;
        }
        state = next;
        CopyAt(source, sc, destination, dc, state & colMask, state >> colBits, &count);
    }
    return state;
}
