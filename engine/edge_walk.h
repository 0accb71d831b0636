// The edge walk shared by the span buffer and the span rasterizer: both must
// step a projected face's left and right edges identically, line for line,
// or the rasterizer's runs would not meet the spans the buffer gave out.
//
// A face is a loop of ViewVertex records in pane pixels, clockwise on screen.
// The walk starts at the top vertex (the last one with the smallest y); the
// left edge follows the array backward, the right edge forward, both
// wrapping. x is 16.16 with a half-pixel bias; every carried attribute gets a
// per-line step from a 64-bit division by the edge's height.
#ifndef ENGINE_EDGE_WALK_H
#define ENGINE_EDGE_WALK_H

#include <cstdint>

#include "engine/fixed.h"
#include "engine/view.h"

// Attribute selectors: which ViewVertex word an edge carries.
enum EdgeField { EDGE_SHADE = 2, EDGE_U = 3, EDGE_V = 4, EDGE_W = 5 };

inline int32_t VertexField(const ViewVertex& v, int field) {
    switch (field) {
        case EDGE_SHADE: return v.shade;
        case EDGE_U: return v.u;
        case EDGE_V: return v.v;
        default: return v.w;
    }
}

inline int32_t EdgeAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Truncating quotient of a 32-bit difference widened to 64 bits; the result
// is kept modulo 2^32 when it does not fit. Computed on the magnitudes with
// the divide instruction (no call of the compiler's 64-bit division); the
// sign is applied modulo 2^32 as the truncating division's would be.
inline int32_t EdgeQuotient(int64_t numerator, int32_t divisor) {
    const uint64_t mn = numerator < 0 ? 0u - static_cast<uint64_t>(numerator) : static_cast<uint64_t>(numerator);
    const uint32_t q = FixedQuotientLow32(static_cast<uint32_t>(mn >> 32), static_cast<uint32_t>(mn), FixedMagnitude(divisor));
    return static_cast<int32_t>((numerator < 0) != (divisor < 0) ? 0u - q : q);
}

// One edge walker carrying N attributes (fields F...).
template <int... F>
struct EdgeWalker {
    enum { N = sizeof...(F) };
    int32_t vertex;  // the vertex this edge ends at
    int32_t lines;   // lines left on the edge
    int32_t x, xStep;
    int32_t value[N > 0 ? N : 1];
    int32_t step[N > 0 ? N : 1];

    // Starts the edge from vertex a to vertex b, dy lines high (dy >= 1).
    void Start(const ViewVertex& a, const ViewVertex& b, int32_t dy) {
        static constexpr int fields[N > 0 ? N : 1] = {F...};
        lines = dy;
        x = EdgeAdd(static_cast<int32_t>(static_cast<uint32_t>(a.x) << 16), 0x8000);
        xStep = EdgeQuotient((static_cast<int64_t>(b.x) - a.x) * 65536, dy);
        for (int i = 0; i < N; ++i) {
            value[i] = VertexField(a, fields[i]);
            step[i] = EdgeQuotient(static_cast<int64_t>(VertexField(b, fields[i])) - VertexField(a, fields[i]), dy);
        }
    }

    void Advance() {
        x = EdgeAdd(x, xStep);
        for (int i = 0; i < N; ++i) value[i] = EdgeAdd(value[i], step[i]);
    }
};

// Both walkers of one face.
template <int... F>
struct FaceWalk {
    typedef EdgeWalker<F...> Edge;
    const ViewVertex* v;
    int32_t count;
    int32_t top, minY, maxY;
    Edge left, right;

    // False when the face covers no line (all vertices on one y, or fewer
    // than one vertex).
    bool Begin(const ViewVertex* vertices, int32_t n) {
        v = vertices;
        count = n;
        if (n < 1) return false;
        top = 0;
        minY = maxY = v[0].y;
        for (int32_t i = 1; i < n; ++i) {
            if (v[i].y <= minY) {
                minY = v[i].y;
                top = i;
            }
            if (v[i].y > maxY) maxY = v[i].y;
        }
        if (minY == maxY) return false;
        // Zero-height edges at the top are passed over.
        int32_t at = top;
        for (int32_t k = 0; k < n; ++k) {
            int32_t next = Previous(at);
            if (v[next].y != v[at].y) break;
            at = next;
        }
        StartEdge(left, at, Previous(at));
        at = top;
        for (int32_t k = 0; k < n; ++k) {
            int32_t next = Next(at);
            if (v[next].y != v[at].y) break;
            at = next;
        }
        StartEdge(right, at, Next(at));
        return true;
    }

    // Steps both edges to the next line; an edge that is used up starts the
    // following one from the vertex it reached.
    void Step() {
        if (--left.lines <= 0) {
            int32_t from = left.vertex;
            StartEdge(left, from, Previous(from));
        } else {
            left.Advance();
        }
        if (--right.lines <= 0) {
            int32_t from = right.vertex;
            StartEdge(right, from, Next(from));
        } else {
            right.Advance();
        }
    }

  private:
    int32_t Previous(int32_t i) const { return i == 0 ? count - 1 : i - 1; }
    int32_t Next(int32_t i) const { return i + 1 == count ? 0 : i + 1; }

    // A later edge of zero (or, on a loop that is not convex, negative)
    // height counts as one line.
    void StartEdge(Edge& e, int32_t a, int32_t b) {
        int32_t dy = static_cast<int32_t>(static_cast<int64_t>(v[b].y) - v[a].y);
        if (dy < 1) dy = 1;
        e.Start(v[a], v[b], dy);
        e.vertex = b;
    }
};

#endif
