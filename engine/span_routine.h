// The one skeleton of the 24 span routines, specialised per feature mask at
// compile time: the edge walk (shared with the span buffer), the merging of a
// face's touching spans into runs, and the inner loops. Only
// polygon_raster.cpp instantiates the routines, each once; the raster tests
// check its helpers.
#ifndef ENGINE_SPAN_ROUTINE_H
#define ENGINE_SPAN_ROUTINE_H

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/edge_walk.h"
#include "engine/material.h"
#include "engine/span_buffer.h"

// The drawing parameters of one DrawPolygon call.
struct RasterState {
    int32_t pitch;
    uint8_t* origin;
    const ViewVertex* vertices;
    int32_t count;
    // Bits 16 to 23 are the pixel written by an unshaded flat fill; the low byte is the shade
    // table column of a shaded one.
    uint32_t colour;
    // Where drawing starts in the face's span list. The list must already be linked by
    // SpanLinkFaces, since the routine reads line and nextOfFace; null draws nothing.
    Span* cursor;
    const TextureInfo* texture;
    const uint8_t* shadeTable;
    // Log2 of the pixels between two exact perspective divides; 4 gives segments of 16. Fill 0x400
    // ignores it.
    int32_t shift;
    int32_t ditherA, ditherB;
};
// RasterFace and TexelRun read this directly, so it must be filled before a routine runs and stay
// unchanged until it returns.
extern RasterState Raster;

namespace span_routine {

inline int32_t Add(int32_t a, int32_t b) { return EdgeAdd(a, b); }
// Keeps the low 32 bits of the product. Going through unsigned makes an overflow wrap, where a
// signed one would be undefined.
inline int32_t Mul(int32_t a, int32_t k) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(k));
}
// The difference is taken in 64 bits, because two 32-bit values of opposite sign can lie further
// apart than 32 bits hold.
inline int32_t Quot(int32_t hi, int32_t lo, int32_t n) {
    return EdgeQuotient(static_cast<int64_t>(hi) - lo, n);
}
inline int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Texel fetch by address form; u and v are 16.16.
template <uint32_t ADDR>
struct Texels {
    const uint8_t* t;
    const uint32_t* rows;
    const uint32_t* columns;
    uint32_t wMask, hMask;
    int32_t uHi, vHi;  // largest 16.16 coordinate kept in range (table, sprite)

    void Load(const TextureInfo* info) {
        t = info->texels;
        rows = info->rows;
        columns = info->columns;
        // Serves as a wrap mask only for sizes that are powers of two: width 64 gives 63, while
        // width 48 gives 47, which has a gap in its bits.
        wMask = static_cast<uint32_t>(info->width - 1);
        hMask = static_cast<uint32_t>(info->height - 1);
        // Form 0x18 looks both coordinates up in tables and lets them run over 100 repeats of the
        // texture. At width 512 that is 51200 columns, more than 16.16 can hold, so Limit cuts it
        // to INT32_MAX.
        int64_t wLimit = ADDR == 0x18 ? int64_t(info->width) * 100 : int64_t(info->width);
        int64_t hLimit = ADDR == 0x18 ? int64_t(info->height) * 100 : int64_t(info->height);
        uHi = static_cast<int32_t>(Limit(wLimit));
        vHi = static_cast<int32_t>(Limit(hLimit));
    }
    static int64_t Limit(int64_t n) {
        // The last value whose whole part is still n - 1: for n = 64 it is 4194303, and shifted
        // right by 16 that gives 63.
        int64_t v = n * 65536 - 1;
        if (v < 0) v = 0;
        return v > INT32_MAX ? INT32_MAX : v;
    }
    // Keeps a run end inside the table's reach; linear steps between two
    // kept ends stay inside too. Wrapping needs nothing.
    int32_t KeepU(int32_t u) const { return ADDR == 0x10 ? u : Clamp(u, 0, uHi); }
    int32_t KeepV(int32_t v) const { return ADDR == 0x10 ? v : Clamp(v, 0, vHi); }

    uint8_t At(int32_t u, int32_t v) const {
        // Masking after the cast also wraps negative coordinates: -1 & 63 is texel 63. The other
        // two forms index without a mask and depend on the ends having gone through KeepU and
        // KeepV.
        if (ADDR == 0x10) {
            return t[rows[static_cast<uint32_t>(v >> 16) & hMask] + (static_cast<uint32_t>(u >> 16) & wMask)];
        } else if (ADDR == 0x18) {
            return t[rows[v >> 16] + columns[u >> 16]];
        } else {
            return t[rows[v >> 16] + (u >> 16)];
        }
    }
};

inline uint8_t ShadeOf(const uint8_t* table, int32_t shade, uint8_t c) {
    // The whole part of the 16.16 shade picks a row of 256 bytes and the colour picks the byte in
    // it. Shade 0x00051234 with colour 7 reads entry 0x0507; whole parts above 255 wrap.
    return table[((static_cast<uint32_t>(shade) >> 8) & 0xFF00u) | c];
}

// count texels from (u, v, s) stepping (du, dv, ds); the values come back
// advanced past the last pixel.
template <uint32_t ADDR, bool SHADED, bool CLEAR>
__attribute__((always_inline)) inline void TexelRun(uint8_t* p, int32_t count, const Texels<ADDR>& tx, int32_t& u, int32_t du, int32_t& v,
                     int32_t dv, int32_t& s, int32_t ds) {
    // Read once into a local: the byte stores through p might alias the global, which would force
    // a reload for each pixel.
    const uint8_t* shade = Raster.shadeTable;
#pragma GCC unroll 8
    // A count of 0 draws nothing and leaves u, v and s as they were; RasterFace relies on this
    // when a single pixel remains.
    for (int32_t i = 0; i < count; ++i) {
        uint8_t c = tx.At(u, v);
        // The texel is compared before shading, so transparency depends on the texture's own
        // value. A skipped pixel still advances the coordinates below.
        if (!CLEAR || c != RASTER_CLEAR_TEXEL) p[i] = SHADED ? ShadeOf(shade, s, c) : c;
        u = Add(u, du);
        v = Add(v, dv);
        if (SHADED) s = Add(s, ds);
    }
}

// The exact texel coordinate (u' << 30) / w of a coordinate carried times w,
// truncated and kept modulo 2^32, by the divide instruction on magnitudes.
inline int32_t Exact(int32_t carried, int32_t w) {
    // Keeps the divisor positive; a zero depth would otherwise divide by zero.
    if (w <= 0) w = 1;
    const uint32_t m = FixedMagnitude(carried);
    // The first two arguments are the high and low words of m * 2^30. With u = 5.0 (327680) and w
    // = 0.5 (2^29) the carried value is 163840, and the quotient gives 327680 back.
    const uint32_t q = FixedQuotientLow32(m >> 2, m << 30, static_cast<uint32_t>(w));
    return static_cast<int32_t>(carried < 0 ? 0u - q : q);
}

template <bool TEX, bool SHADED>
struct WalkOf {
    // The order of the edge values matters: RasterFace reads u at 0, v at 1, and the shade at 2,
    // or at 0 when there is no texture.
    typedef typename std::conditional<
        TEX, typename std::conditional<SHADED, FaceWalk<EDGE_U, EDGE_V, EDGE_SHADE>, FaceWalk<EDGE_U, EDGE_V>>::type,
        typename std::conditional<SHADED, FaceWalk<EDGE_SHADE>, FaceWalk<>>::type>::type type;
};

template <uint32_t M>
__attribute__((always_inline)) inline void RasterFace() {
    // The edge walk and the face's span list both advance by line, so one pass pairs them. On each
    // line touching spans are joined into a run, the values at its two ends are derived from the
    // edges, and the inner loop for the mask fills between them. The features are compile-time
    // constants, so each routine keeps only its own branches.
    constexpr uint32_t FILL = M & 0xF00;
    constexpr bool FLAT = FILL == 0x100;
    // Both bits are needed; a mask with just one of them set draws unshaded.
    constexpr bool SHADED = (M & 0xC0) == 0xC0;
    constexpr bool TEX = !FLAT;
    constexpr uint32_t ADDR = M & 0x18;
    constexpr bool CLEAR = (M & 1) != 0;
    constexpr bool PERSPECTIVE = FILL == 0x300 || FILL == 0x400;
    constexpr int SHADE = TEX ? 2 : 0;  // index of the shade among the edge values
    typedef typename WalkOf<TEX, SHADED>::type Walk;
    constexpr int N = Walk::Edge::N;

    Walk walk;
    if (!walk.Begin(Raster.vertices, Raster.count)) return;
    Texels<ADDR> tx{};
    if (TEX) tx.Load(Raster.texture);
    // With 15 a segment is 32768 pixels, so a run up to that width skips the segment loop and is
    // stepped linearly between its two exact ends.
    const int32_t shift = FILL == 0x400 ? 15 : Raster.shift;
    const int32_t segment = 1 << shift;
    // Local copies, so the swapping below carries over from run to run within a face but each call
    // starts with the same order.
    int32_t ditherA = Raster.ditherA, ditherB = Raster.ditherB;
    const uint8_t solid = static_cast<uint8_t>(Raster.colour >> 16);
    const uint8_t column = static_cast<uint8_t>(Raster.colour);
    Span* cursor = Raster.cursor;

    for (int64_t y = walk.minY; y <= walk.maxY && cursor; ++y) {
        while (cursor && cursor->line < y) cursor = cursor->nextOfFace;
        // A line whose edges cross or leave no width is skipped; its spans are passed over at the
        // next line.
        int32_t xl = walk.left.x >> 16, xr = walk.right.x >> 16;
        if (cursor && cursor->line == y && xr >= xl) {
            // At least 1, so a line one pixel wide does not divide by zero.
            int32_t dx = xr - xl > 1 ? xr - xl : 1;
            int32_t pstep[N > 0 ? N : 1];
            // The step comes from the full width between the edges, not from the visible run, so
            // pieces of a line split by a nearer face continue the same gradient.
            for (int i = 0; i < N; ++i) pstep[i] = Quot(walk.right.value[i], walk.left.value[i], dx);
            uint8_t* row = Raster.origin + static_cast<int32_t>(y) * Raster.pitch;
            while (cursor && cursor->line == y) {
                Span* first = cursor;
                Span* last = cursor;
                // Joins spans without a gap: 10..19 and 20..29 become the run 10..29, while a span
                // starting at 21 would begin a new one. Fewer runs mean fewer end-point divisions.
                for (cursor = cursor->nextOfFace; cursor && cursor->line == y && cursor->x0 <= last->x1 + 1;
                     cursor = cursor->nextOfFace) {
                    last = cursor;
                }
                const int32_t x0 = first->x0, x1 = last->x1;
                // The cursor has already moved past this run, so continuing cannot loop forever.
                if (x1 < x0) continue;
                const int32_t n = x1 - x0;
                int32_t a0[N > 0 ? N : 1], a1[N > 0 ? N : 1];
                for (int i = 0; i < N; ++i) {
                    a0[i] = Add(walk.left.value[i], Mul(pstep[i], x0 - xl));
                    // Worked back from the right edge so that truncation does not build up across
                    // the line. From 0 to 100 over 8 pixels with a step of 12, a run reaching the
                    // edge ends on 100, where counting from the left would give 96.
                    a1[i] = Add(walk.right.value[i], -Mul(pstep[i], xr - x1));
                }
                uint8_t* p = row + x0;
                if (FLAT && !SHADED) {
                    memset(p, solid, static_cast<size_t>(n) + 1);
                } else if (FLAT) {
                    // Pairs of pixels share a shade step; the two offsets
                    // dither the pair and swap every run.
                    int32_t s = a0[0];
                    // One step per pair. Nine pixels have n = 8 and 4 steps: from 0 to 400 the
                    // pairs take 0, 100, 200 and 300, and the odd ninth pixel takes 400.
                    const int32_t ds = Quot(a1[0], a0[0], (n >> 1) > 1 ? (n >> 1) : 1);
                    const uint8_t* table = Raster.shadeTable;
                    int32_t len = n + 1, i = 0;
                    for (; i + 1 < len; i += 2) {
                        p[i] = ShadeOf(table, Add(s, ditherA), column);
                        p[i + 1] = ShadeOf(table, Add(s, ditherB), column);
                        s = Add(s, ds);
                    }
                    if (i < len) p[i] = ShadeOf(table, Add(s, ditherA), column);
                    int32_t t = ditherA;
                    ditherA = ditherB;
                    ditherB = t;
                } else {
                    int32_t s = SHADED ? a0[SHADE] : 0;
                    const int32_t ds = SHADED ? Quot(a1[SHADE], a0[SHADE], n > 1 ? n : 1) : 0;
                    if (!PERSPECTIVE) {
                        int32_t u = tx.KeepU(a0[0]), v = tx.KeepV(a0[1]);
                        int32_t du = Quot(tx.KeepU(a1[0]), u, n > 1 ? n : 1);
                        int32_t dv = Quot(tx.KeepV(a1[1]), v, n > 1 ? n : 1);
                        TexelRun<ADDR, SHADED, CLEAR>(p, n + 1, tx, u, du, v, dv, s, ds);
                    } else {
                        int32_t w = first->w0;
                        const int32_t ws = last->step;
                        // These are coordinates times depth, which change linearly across the
                        // screen, unlike u and v themselves; Exact divides the depth out again.
                        int32_t up = a0[0], vp = a0[1];
                        int32_t u = tx.KeepU(Exact(up, w)), v = tx.KeepV(Exact(vp, w));
                        int32_t left = n + 1;
                        // Strictly greater, so at least one pixel is left for the tail: 32 pixels
                        // with segments of 16 pass once here and leave 16.
                        while (left > segment) {
                            // The products and the depth jump a whole segment at once, so each
                            // coordinate needs one exact divide per segment instead of one per
                            // pixel.
                            up = Add(up, Mul(pstep[0], segment));
                            vp = Add(vp, Mul(pstep[1], segment));
                            w = Add(w, Mul(ws, segment));
                            int32_t du = static_cast<int32_t>((static_cast<int64_t>(tx.KeepU(Exact(up, w))) - u) >> shift);
                            int32_t dv = static_cast<int32_t>((static_cast<int64_t>(tx.KeepV(Exact(vp, w))) - v) >> shift);
                            TexelRun<ADDR, SHADED, CLEAR>(p, segment, tx, u, du, v, dv, s, ds);
                            p += segment;
                            left -= segment;
                        }
                        // The rest steps toward the exact run end, and the
                        // last pixel takes it as it is.
                        int32_t steps = left - 1 > 1 ? left - 1 : 1;
                        int32_t eu = tx.KeepU(Exact(a1[0], last->w1));
                        int32_t ev = tx.KeepV(Exact(a1[1], last->w1));
                        int32_t du = Quot(eu, u, steps), dv = Quot(ev, v, steps);
                        TexelRun<ADDR, SHADED, CLEAR>(p, left - 1, tx, u, du, v, dv, s, ds);
                        // s was advanced by the call before, so the last pixel still gets the
                        // shade that follows its neighbour's.
                        TexelRun<ADDR, SHADED, CLEAR>(p + left - 1, 1, tx, eu, 0, ev, 0, s, 0);
                    }
                }
            }
        }
        // Leaves before stepping, so the edges are not advanced beyond the face's last line.
        if (y == walk.maxY) break;
        walk.Step();
    }
}
}  // namespace span_routine

#endif
