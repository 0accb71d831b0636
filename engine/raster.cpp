/*
 * Draws, copies and scrolls within panes of 8-bit Windows. Each public operation first has
 * RasterClipPane turn its pane into Window-pixel bounds, and passes a nonzero result straight back
 * before touching a pixel. Pane-relative coordinates are then shifted by the pane's unclipped
 * origin in 64-bit arithmetic and cut to those bounds. Nothing is kept between calls, so the order
 * of operations matters only through the pixels they leave behind.
 */
#include "engine/raster.h"

#include <cstring>

// The clip is written only on success, so callers must test the result before they read it.
int32_t RasterClipPane(const Pane* pane, RasterClip* clip)
{
    if (!pane || !pane->window || !pane->window->pixels) return RASTER_NO_WINDOW;
    const Window* w = pane->window;
    // 64-bit so that a width-minus-one of INT32_MAX cannot overflow.
    int64_t width = int64_t(w->widthMinus1) + 1;
    int64_t height = int64_t(w->heightMinus1) + 1;
    // A width-minus-one of -1 gives width 0 and is refused. The upper limit keeps the pitch and
    // height within int32_t.
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX) return RASTER_NO_WINDOW;
    int64_t cx0 = pane->x0 > 0 ? pane->x0 : 0;
    int64_t cy0 = pane->y0 > 0 ? pane->y0 : 0;
    int64_t cx1 = pane->x1 < width - 1 ? pane->x1 : width - 1;
    int64_t cy1 = pane->y1 < height - 1 ? pane->y1 : height - 1;
    // A pane from column -5 to 9 on a Window 8 wide clips to 0..7. One that starts at column 8
    // gets cx0 = 8 and cx1 = 7, which is empty.
    if (cx0 > cx1 || cy0 > cy1) return RASTER_CLIPPED_AWAY;
    clip->pixels = w->pixels;
    clip->pitch = int32_t(width);
    clip->height = int32_t(height);
    clip->cx0 = int32_t(cx0);
    clip->cy0 = int32_t(cy0);
    clip->cx1 = int32_t(cx1);
    clip->cy1 = int32_t(cy1);
    return 0;
}

// Address of a pane-relative pixel, or null when it is outside the clip.
static uint8_t* ClippedPixel(const Pane* pane, const RasterClip& c, int32_t x, int32_t y)
{
    // The offset counts from the pane's own corner, even when that corner is off the Window: with
    // x0 = -5, x = 5 is column 0 and x = 4 is outside.
    int64_t px = int64_t(pane->x0) + x;
    int64_t py = int64_t(pane->y0) + y;
    if (px < c.cx0 || px > c.cx1 || py < c.cy0 || py > c.cy1) return nullptr;
    return c.pixels + py * c.pitch + px;
}

int32_t PixelWrite(const Pane* pane, int32_t x, int32_t y, int32_t colour)
{
    RasterClip c;
    int32_t r = RasterClipPane(pane, &c);
    if (r) return r;
    uint8_t* p = ClippedPixel(pane, c, x, y);
    if (!p) return RASTER_OUTSIDE;
    // Pixel values are 0..255, so a negative result can only be one of the error codes.
    int32_t old = *p;
    *p = uint8_t(colour);
    return old;
}

int32_t PixelRead(const Pane* pane, int32_t x, int32_t y)
{
    RasterClip c;
    int32_t r = RasterClipPane(pane, &c);
    if (r) return r;
    uint8_t* p = ClippedPixel(pane, c, x, y);
    if (!p) return RASTER_OUTSIDE;
    return *p;
}

int32_t PaneFill(const Pane* pane, int32_t colour)
{
    RasterClip c;
    int32_t r = RasterClipPane(pane, &c);
    if (r) return r;
    // The clip is never empty here, so the run is at least one pixel.
    size_t run = size_t(c.cx1 - c.cx0 + 1);
    for (int32_t y = c.cy0; y <= c.cy1; ++y)
        memset(c.pixels + size_t(y) * c.pitch + c.cx0, uint8_t(colour), run);
    return 0;
}

int32_t RectFillCheckered(const Pane* pane, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          int32_t colour)
{
    RasterClip c;
    int32_t r = RasterClipPane(pane, &c);
    if (r) return r;
    // The corners are sorted but not yet clipped, because the pattern below needs the distance
    // from the real corner.
    int64_t ax = int64_t(pane->x0) + (x0 < x1 ? x0 : x1);
    int64_t bx = int64_t(pane->x0) + (x0 < x1 ? x1 : x0);
    int64_t ay = int64_t(pane->y0) + (y0 < y1 ? y0 : y1);
    int64_t by = int64_t(pane->y0) + (y0 < y1 ? y1 : y0);
    int64_t left = ax > c.cx0 ? ax : c.cx0, right = bx < c.cx1 ? bx : c.cx1;
    int64_t top = ay > c.cy0 ? ay : c.cy0, bottom = by < c.cy1 ? by : c.cy1;
    if (left > right || top > bottom) return RASTER_CLIPPED_AWAY;
    // With ax = -1 and left = 0, the first row starts at column 1, keeping the pattern -1, 1, 3;
    // the next row starts at column 0.
    for (int64_t y = top; y <= bottom; ++y) {
        // The pattern is tied to the rectangle's corner, so clipping keeps it.
        int64_t x = left + (((left - ax) + (y - ay)) & 1);
        uint8_t* row = c.pixels + y * c.pitch;
        for (; x <= right; x += 2) row[x] = uint8_t(colour);
    }
    return 0;
}

// The overlap of a source rectangle at offset (sx, sy) of the source pane
// with the destination pane at (dx, dy), both clipped to their Windows.
struct CopyArea {
    int64_t sx, sy, dx, dy, w, h;
};

// Both panes share one offset (u, v) from their origins, so the four clip limits become simple
// bounds on u and v. The result holds Window positions, not pane-relative ones. If the source
// origin is at column 0 and the destination origin at -2, u starts at 2: source column 2 goes to
// destination column 0.
static bool OverlapArea(const Pane* s, const RasterClip& sc, int32_t sx, int32_t sy,
                        const Pane* d, const RasterClip& dc, int32_t dx, int32_t dy, CopyArea* a)
{
    // Window positions of the two origins.
    int64_t so_x = int64_t(s->x0) + sx, so_y = int64_t(s->y0) + sy;
    int64_t do_x = int64_t(d->x0) + dx, do_y = int64_t(d->y0) + dy;
    // Offsets u, v from the origins that are inside both clip rectangles.
    int64_t u0 = sc.cx0 - so_x, u1 = sc.cx1 - so_x;
    int64_t v0 = sc.cy0 - so_y, v1 = sc.cy1 - so_y;
    if (dc.cx0 - do_x > u0) u0 = dc.cx0 - do_x;
    if (dc.cx1 - do_x < u1) u1 = dc.cx1 - do_x;
    if (dc.cy0 - do_y > v0) v0 = dc.cy0 - do_y;
    if (dc.cy1 - do_y < v1) v1 = dc.cy1 - do_y;
    if (u0 > u1 || v0 > v1) return false;
    a->sx = so_x + u0;
    a->sy = so_y + v0;
    a->dx = do_x + u0;
    a->dy = do_y + v0;
    a->w = u1 - u0 + 1;
    a->h = v1 - v0 + 1;
    return true;
}

int32_t PaneCopyOrFill(const Pane* source, int32_t sx, int32_t sy, const Pane* destination,
                       int32_t dx, int32_t dy, int32_t fill)
{
    RasterClip sc, dc;
    int32_t r = RasterClipPane(source, &sc);
    if (r) return r;
    r = RasterClipPane(destination, &dc);
    if (r) return r;
    CopyArea a;
    // Two valid panes without a common area count as success with nothing drawn, unlike a pane
    // that is itself clipped away.
    if (!OverlapArea(source, sc, sx, sy, destination, dc, dx, dy, &a)) return 0;
    // Any fill outside 0..255 copies, not just PANE_COPY. The source still limits the filled area,
    // so it must be a valid pane even for a fill.
    if (fill >= 0 && fill <= 255) {
        for (int64_t y = 0; y < a.h; ++y)
            memset(dc.pixels + (a.dy + y) * dc.pitch + a.dx, uint8_t(fill), size_t(a.w));
        return 0;
    }
    // Rows bottom-up when the destination lies below the source in the same
    // buffer; memmove takes care of the overlap within a row.
    bool upward = sc.pixels == dc.pixels && a.dy > a.sy;
    // Moving rows 0..2 down to 1..3 has to start with row 2; top-down, row 0 would overwrite row 1
    // before row 1 was read.
    for (int64_t i = 0; i < a.h; ++i) {
        int64_t y = upward ? a.h - 1 - i : i;
        memmove(dc.pixels + (a.dy + y) * dc.pitch + a.dx, sc.pixels + (a.sy + y) * sc.pitch + a.sx,
                size_t(a.w));
    }
    return 0;
}

int32_t PaneScroll(const Pane* pane, int32_t dx, int32_t dy, int32_t mode, intptr_t parameter)
{
    RasterClip c;
    int32_t r = RasterClipPane(pane, &c);
    if (r) return r;
    // From here on, rows and columns count from the clip's top left pixel, which is where base
    // points.
    int64_t w = int64_t(c.cx1) - c.cx0 + 1, h = int64_t(c.cy1) - c.cy0 + 1;
    uint8_t* base = c.pixels + int64_t(c.cy0) * c.pitch + c.cx0;
    if (mode == PANE_SCROLL_WRAP) {
        const Window* scratch = reinterpret_cast<const Window*>(parameter);
        if (!scratch || !scratch->pixels || int64_t(scratch->widthMinus1) + 1 < w ||
            int64_t(scratch->heightMinus1) + 1 < h)
            return RASTER_NO_WINDOW;
        int64_t sp = int64_t(scratch->widthMinus1) + 1;
        // The % operator keeps the sign of dx, so w is added before the second %: dx = -3 with w =
        // 10 gives 7, as wrapping 3 left equals wrapping 7 right.
        int64_t mx = ((dx % w) + w) % w, my = ((dy % h) + h) % h;
        // The shifted picture is built in the scratch Window and then copied back, since wrapping
        // in place would overwrite pixels not yet read. The scratch Window's top left w by h
        // pixels are lost.
        for (int64_t y = 0; y < h; ++y) {
            uint8_t* to = scratch->pixels + ((y + my) % h) * sp;
            const uint8_t* from = base + y * c.pitch;
            for (int64_t x = 0; x < w; ++x) to[(x + mx) % w] = from[x];
        }
        for (int64_t y = 0; y < h; ++y) memcpy(base + y * c.pitch, scratch->pixels + y * sp, size_t(w));
        return 0;
    }
    uint8_t colour = uint8_t(parameter);
    // A shift by the full width or height leaves no old pixel in view. Handling it here keeps cw
    // above zero below, and the 64-bit negation holds even for INT32_MIN.
    if (dx >= w || -int64_t(dx) >= w || dy >= h || -int64_t(dy) >= h) {
        for (int64_t y = 0; y < h; ++y) memset(base + y * c.pitch, colour, size_t(w));
        return 0;
    }
    // With w = 10 and dx = -3, the 7 columns 3..9 move to 0..6, and columns 7..9 are filled.
    int64_t cw = w - (dx < 0 ? -int64_t(dx) : dx);
    int64_t fromX = dx < 0 ? -int64_t(dx) : 0, toX = dx < 0 ? 0 : dx;
    // Walk rows against the direction of the shift so no row is overwritten
    // before it is read.
    for (int64_t i = 0; i < h; ++i) {
        int64_t y = dy > 0 ? h - 1 - i : i;
        int64_t fromY = y - dy;
        uint8_t* row = base + y * c.pitch;
        // No row of the clip moves into this one, so it is uncovered over its full width.
        if (fromY < 0 || fromY >= h) {
            memset(row, colour, size_t(w));
            continue;
        }
        // With dy = 0 the source and target are the same row, hence memmove. The fills must follow
        // it, or they could erase pixels that are still to be moved.
        memmove(row + toX, base + fromY * c.pitch + fromX, size_t(cw));
        if (dx > 0) memset(row, colour, size_t(dx));
        if (dx < 0) memset(row + cw, colour, size_t(-int64_t(dx)));
    }
    return 0;
}
