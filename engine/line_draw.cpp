#include "engine/line_draw.h"

#include "engine/raster.h"

namespace {

// Writes one pixel in the line's mode; (x, y) are Window positions inside
// the clip rectangle.
struct Plotter {
    const RasterClip& clip;
    const Pane* pane;
    int32_t mode;
    intptr_t parameter;

    void operator()(int64_t x, int64_t y) const
    {
        uint8_t* q = clip.pixels + y * clip.pitch + x;
        if (mode == LINE_COLOUR) *q = uint8_t(parameter);
        else if (mode == LINE_TRANSLATE) *q = reinterpret_cast<const uint8_t*>(parameter)[*q];
        else reinterpret_cast<LinePixelFunction>(parameter)(int32_t(x - pane->x0), int32_t(y - pane->y0));
    }
};

int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// A run along one axis from a to b (Window positions) at fixed position c
// on the other axis, clamped to lo..hi; the result of LineDraw.
int32_t StraightRun(const Plotter& plot, bool vertical, int64_t c, int64_t a, int64_t b, int64_t clo, int64_t chi,
                    int64_t lo, int64_t hi)
{
    if (c < clo || c > chi) return LINE_INVISIBLE;
    if ((a < lo && b < lo) || (a > hi && b > hi)) return LINE_INVISIBLE;
    int64_t ca = Clamp(a, lo, hi), cb = Clamp(b, lo, hi);
    int64_t step = cb >= ca ? 1 : -1;
    for (int64_t v = ca;; v += step) {
        if (vertical) plot(c, v);
        else plot(v, c);
        if (v == cb) break;
    }
    return ca != a || cb != b ? LINE_CLIPPED : LINE_WHOLE;
}

// Minor-axis offset of the pixel k steps along the major axis: the carries
// of an accumulator that starts at 2^31 and adds the slope s (a 0.32
// fraction; 2^32 for a diagonal) each step, i.e. floor((k s + 2^31) / 2^32).
// k may exceed 32 bits, so the product is split.
uint64_t MinorAt(uint64_t k, uint64_t s)
{
    uint64_t high = k >> 32, low = k & 0xFFFFFFFFu;
    return high * s + ((low * s + 0x80000000u) >> 32);
}

// floor(rise x 2^32 / length) for rise <= length, by long division since
// rise may itself exceed 32 bits; 2^32 exactly for a diagonal.
uint64_t Slope(uint64_t rise, uint64_t length)
{
    if (rise == length) return uint64_t(1) << 32;
    uint64_t q = 0, rem = rise;
    for (int bit = 0; bit < 32; ++bit) {
        rem <<= 1;
        q <<= 1;
        if (rem >= length) {
            rem -= length;
            q |= 1;
        }
    }
    return q;
}

}  // namespace

int32_t LineDraw(const Pane* pane, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t mode,
                 intptr_t parameter)
{
    RasterClip c;
    int32_t r = RasterClipPane(pane, &c);
    if (r) return r;
    Plotter plot{c, pane, mode, parameter};
    int64_t ax = int64_t(pane->x0) + x0, ay = int64_t(pane->y0) + y0;
    int64_t bx = int64_t(pane->x0) + x1, by = int64_t(pane->y0) + y1;
    int64_t dx = bx - ax, dy = by - ay;
    if (dx == 0) return StraightRun(plot, true, ax, ay, by, c.cx0, c.cx1, c.cy0, c.cy1);
    if (dy == 0) return StraightRun(plot, false, ay, ax, bx, c.cy0, c.cy1, c.cx0, c.cx1);

    bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    int64_t sm = major < 0 ? -1 : 1, sn = minor < 0 ? -1 : 1;
    uint64_t length = uint64_t(major * sm), rise = uint64_t(minor * sn);
    uint64_t s = Slope(rise, length);
    int64_t m0 = xMajor ? ax : ay, n0 = xMajor ? ay : ax;
    int64_t mlo = xMajor ? c.cx0 : c.cy0, mhi = xMajor ? c.cx1 : c.cy1;
    int64_t nlo = xMajor ? c.cy0 : c.cx0, nhi = xMajor ? c.cy1 : c.cx1;

    // Steps k = 0..length whose major position lies in the clip.
    int64_t ka = sm > 0 ? mlo - m0 : m0 - mhi, kb = sm > 0 ? mhi - m0 : m0 - mlo;
    if (ka < 0) ka = 0;
    if (kb > int64_t(length)) kb = int64_t(length);
    // Minor offsets 0..rise that lie in the clip.
    int64_t ta = sn > 0 ? nlo - n0 : n0 - nhi, tb = sn > 0 ? nhi - n0 : n0 - nlo;
    if (ka > kb || tb < 0 || ta > int64_t(rise)) return LINE_INVISIBLE;
    // The minor offset grows with k, so the steps inside form one range: the
    // first k reaching ta and the last k not passing tb.
    uint64_t first = uint64_t(ka), last = uint64_t(kb);
    if (ta > 0) {
        if (MinorAt(last, s) < uint64_t(ta)) return LINE_INVISIBLE;
        uint64_t lo = first, hi = last;
        while (lo < hi) {
            uint64_t mid = lo + (hi - lo) / 2;
            if (MinorAt(mid, s) >= uint64_t(ta)) hi = mid;
            else lo = mid + 1;
        }
        first = lo;
    }
    if (MinorAt(first, s) > uint64_t(tb)) return LINE_INVISIBLE;
    {
        uint64_t lo = first, hi = last;
        while (lo < hi) {
            uint64_t mid = lo + (hi - lo + 1) / 2;
            if (MinorAt(mid, s) <= uint64_t(tb)) lo = mid;
            else hi = mid - 1;
        }
        last = lo;
    }

    // Step from the clipped start with the accumulator the unclipped line
    // would hold there.
    bool diagonal = s == (uint64_t(1) << 32);
    uint32_t step = uint32_t(s), acc = uint32_t((first & 0xFFFFFFFFu) * s + 0x80000000u);
    int64_t m = m0 + sm * int64_t(first), n = n0 + sn * int64_t(MinorAt(first, s));
    for (uint64_t k = first;; ++k) {
        if (xMajor) plot(m, n);
        else plot(n, m);
        if (k == last) break;
        m += sm;
        uint32_t before = acc;
        acc += step;
        if (diagonal || acc < before) n += sn;
    }
    return first > 0 || last < length ? LINE_CLIPPED : LINE_WHOLE;
}

namespace {

// Radii beyond this are clamped, which keeps the integer arithmetic exact.
const int64_t kMaxRadius = 32767;

uint64_t FloorSqrt(uint64_t v)
{
    uint64_t lo = 0, hi = 0xFFFFFFFFu;
    while (lo < hi) {
        uint64_t mid = lo + (hi - lo + 1) / 2;
        if (mid * mid <= v) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

// Half width of the ellipse on row y (|y| <= ry, ry > 0).
int64_t HalfWidth(int64_t rx, int64_t ry, int64_t y)
{
    return int64_t(FloorSqrt(uint64_t(rx * rx * (ry * ry - y * y)) / uint64_t(ry * ry)));
}

int64_t Radius(int32_t r)
{
    int64_t v = r < 0 ? -int64_t(r) : r;
    return v > kMaxRadius ? kMaxRadius : v;
}

int32_t Coord(int64_t v) { return int32_t(Clamp(v, INT32_MIN, INT32_MAX)); }

}  // namespace

int32_t EllipseFill(const Pane* pane, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t colour)
{
    RasterClip c;
    int32_t r = RasterClipPane(pane, &c);
    if (r) return r;
    int64_t a = Radius(rx), b = Radius(ry);
    for (int64_t y = -b; y <= b; ++y) {
        int64_t w = b ? HalfWidth(a, b, y) : a;
        LineDraw(pane, Coord(cx - w), Coord(cy + y), Coord(cx + w), Coord(cy + y), LINE_COLOUR, colour);
    }
    return 0;
}

int32_t EllipseDraw(const Pane* pane, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t colour)
{
    RasterClip c;
    int32_t r = RasterClipPane(pane, &c);
    if (r) return r;
    int64_t a = Radius(rx), b = Radius(ry);
    if (b == 0) {
        LineDraw(pane, Coord(cx - a), cy, Coord(cx + a), cy, LINE_COLOUR, colour);
        return 0;
    }
    // On each row the outline covers the pixels of the filled row that have
    // no filled pixel above or below them, so it stays closed and inside
    // the filled ellipse.
    for (int64_t y = -b; y <= b; ++y) {
        int64_t w = HalfWidth(a, b, y);
        int64_t up = y > -b ? HalfWidth(a, b, y - 1) : -1, down = y < b ? HalfWidth(a, b, y + 1) : -1;
        int64_t inner = (up < down ? up : down) + 1;
        if (inner > w) inner = w;
        LineDraw(pane, Coord(cx - w), Coord(cy + y), Coord(cx - inner), Coord(cy + y), LINE_COLOUR, colour);
        LineDraw(pane, Coord(cx + inner), Coord(cy + y), Coord(cx + w), Coord(cy + y), LINE_COLOUR, colour);
    }
    return 0;
}
