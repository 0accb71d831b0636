/*
 * Resolves which face is in front on each pane line by keeping a list of spans ordered by their
 * left ends, where a larger w is nearer. SpanInit sets up the lines and pool, SpanInsertPolygon
 * then walks each face's edges and cuts its spans against those already present, and SpanLinkFaces
 * threads the finished spans into lists per face. All of them share the static state below, so
 * only one pane can be in work at a time.
 */
#include "engine/span_buffer.h"

#include "engine/edge_walk.h"
#include "engine/view.h"

namespace {
int32_t LineCount = 0;
int32_t PaneWidth = 0;
// The line heads and the pool belong to the caller of SpanInit and must stay valid while spans are
// in use.
Span** LineHeads = nullptr;
Span* Pool = nullptr;
int32_t PoolCapacity = 0;
int32_t PoolAsked = 0;
int32_t Mode = SPAN_MODE_OPAQUE;
ViewFace* Face = nullptr;

// w moved by k pixels of a step, with 32-bit wrap as the depths are stored.
int32_t WAt(int32_t w, int32_t k, int32_t step) {
    return static_cast<int32_t>(static_cast<uint32_t>(w) + static_cast<uint32_t>(k) * static_cast<uint32_t>(step));
}

// The next pool span, or null once the pool is used up (still counted).
Span* Take() {
    // The count goes on after the pool is full but stops at INT32_MAX, so it cannot wrap and hand
    // out spans again.
    if (PoolAsked < INT32_MAX) ++PoolAsked;
    if (PoolAsked > PoolCapacity) return nullptr;
    return &Pool[PoolAsked - 1];
}

Span* Make(int32_t x0, int32_t x1, int32_t w0, int32_t w1, int32_t step, ViewFace* face) {
    Span* s = Take();
    if (!s) return nullptr;
    *s = Span{x0, x1, w0, w1, step, 0, face, nullptr, nullptr};
    return s;
}

// Insert s at *link (before the span *link points at).
void LinkAt(Span** link, Span* s) {
    s->next = *link;
    *link = s;
}

// Whether the piece [xl, xe] with depths wl, we is nearer than c there.
// Ties go to the span already in the line.
bool PieceVisible(int32_t xl, int32_t wl, int32_t xe, int32_t we, const Span* c) {
    // The piece's mean depth decides for the whole piece. Outside the range of c's end depths the
    // answer is immediate; in between, c's depth at the piece's middle column is compared. If c
    // runs from 100 at column 0 to 200 at column 10, a piece over 4..6 at depth 150 meets 150 and
    // stays hidden.
    int64_t m = (static_cast<int64_t>(wl) + we) / 2;
    if (m <= c->w0 && m <= c->w1) return false;
    if (m >= c->w0 && m >= c->w1) return true;
    int32_t mid = static_cast<int32_t>((static_cast<int64_t>(xl) + xe) >> 1);
    return m > WAt(c->w0, mid - c->x0, c->step);
}

// Puts the visible piece [xl, xe] of an opaque face over c. Returns the link
// after the last span touched, where the rest of the new span continues.
Span** CoverOpaque(Span** link, Span* c, int32_t xl, int32_t wl, int32_t xe, int32_t we, int32_t s) {
    // An exact match takes over c itself and uses no pool span.
    if (xl == c->x0 && xe == c->x1) {
        c->w0 = wl;
        c->w1 = we;
        c->step = s;
        c->face = Face;
        return &c->next;
    }
    if (xl == c->x0) {
        Span* piece = Make(xl, xe, wl, we, s, Face);
        if (!piece) return &c->next;
        LinkAt(link, piece);
        c->w0 = WAt(c->w0, xe + 1 - xl, c->step);
        c->x0 = xe + 1;
        return &c->next;
    }
    if (xe == c->x1) {
        Span* piece = Make(xl, xe, wl, we, s, Face);
        if (!piece) return &c->next;
        LinkAt(&c->next, piece);
        c->w1 = WAt(c->w1, -(xe - (xl - 1)), c->step);
        c->x1 = xl - 1;
        return &piece->next;
    }
    // Strictly inside: c splits around the piece.
    Span* piece = Make(xl, xe, wl, we, s, Face);
    // For c over 0..9 and a piece over 3..5, the result is c 0..2, piece 3..5, tail 6..9. The tail
    // must take c's right end and depth before c is shortened.
    Span* tail = Make(xe + 1, c->x1, 0, c->w1, c->step, c->face);
    if (!piece || !tail) return &c->next;
    tail->w0 = WAt(c->w1, -(c->x1 - (xe + 1)), c->step);
    c->x1 = xl - 1;
    c->w1 = WAt(c->w0, xl - 1 - c->x0, c->step);
    // Both go directly behind c, so the tail is linked first to end up after the piece.
    LinkAt(&c->next, tail);
    LinkAt(&c->next, piece);
    return &tail->next;
}

void InsertSpan(int32_t y, int32_t xl, int32_t xr, int32_t wl, int32_t wr, int32_t s) {
    Span** link = &LineHeads[y];
    while (*link && (*link)->x1 < xl) link = &(*link)->next;
    // Each round settles the leftmost part of the new span. With c at 5..8, a new span 2..12 first
    // fills the gap 2..4, then competes with c over 5..8, and carries on from 9.
    for (;;) {
        Span* c = *link;
        if (!c || xr < c->x0) {
            if (Span* n = Make(xl, xr, wl, wr, s, Face)) LinkAt(link, n);
            return;
        }
        if (xl < c->x0) {
            int32_t wEnd = WAt(wr, -(xr - (c->x0 - 1)), s);
            if (Span* n = Make(xl, c->x0 - 1, wl, wEnd, s, Face)) {
                LinkAt(link, n);
                link = &n->next;
            }
            xl = c->x0;
            wl = WAt(wEnd, 1, s);
        }
        // Now c->x0 <= xl <= c->x1.
        bool rest = xr > c->x1;
        int32_t xe = rest ? c->x1 : xr;
        int32_t we = rest ? WAt(wr, -(xr - c->x1), s) : wr;
        Span** after = &c->next;
        if (PieceVisible(xl, wl, xe, we, c)) {
            // In this mode c keeps its full width and the new piece overlaps it.
            if (Mode == SPAN_MODE_BESIDE) {
                if (Span* n = Make(xl, xe, wl, we, s, Face)) {
                    LinkAt(&c->next, n);
                    after = &n->next;
                }
            } else {
                after = CoverOpaque(link, c, xl, wl, xe, we, s);
            }
        }
        if (!rest) return;
        xl = xe + 1;
        wl = WAt(we, 1, s);
        link = after;
        // Spans may overlap in this mode, so those ending before the new start have to be skipped
        // again.
        if (Mode == SPAN_MODE_BESIDE) {
            while (*link && (*link)->x1 < xl) link = &(*link)->next;
        }
    }
}
}  // namespace

// Starts the pool over, so spans from before this call must no longer be used. Pane lines beyond
// lineCapacity are left out, and without a pool nothing is stored though requests are still
// counted.
void SpanInit(const Pane* pane, Span* pool, int32_t poolCapacity, Span** lineHeads, int32_t lineCapacity) {
    int32_t height = pane ? pane->y1 - pane->y0 + 1 : 0;
    LineCount = height < lineCapacity ? height : lineCapacity;
    if (LineCount < 0 || !lineHeads) LineCount = 0;
    PaneWidth = pane ? pane->x1 - pane->x0 + 1 : 0;
    LineHeads = lineHeads;
    for (int32_t i = 0; i < LineCount; ++i) LineHeads[i] = nullptr;
    Pool = pool;
    PoolCapacity = pool && poolCapacity > 0 ? poolCapacity : 0;
    PoolAsked = 0;
}

void SpanInsertPolygon(ViewFace* face, int32_t mode) {
    FaceWalk<EDGE_W> walk;
    if (!face || !walk.Begin(face->vertices, face->vertexCount)) return;
    Mode = mode;
    Face = face;
    for (int64_t y = walk.minY; y <= walk.maxY; ++y) {
        if (y >= LineCount) break;
        if (y >= 0) {
            int32_t xl = walk.left.x >> 16;
            int32_t xr = walk.right.x >> 16;
            if (xr >= xl) {
                int32_t wl = walk.left.value[0];
                int32_t wr = walk.right.value[0];
                int32_t n = xr - xl;
                // A span one column wide would otherwise divide by zero.
                if (n == 0) n = 1;
                int32_t s = EdgeQuotient(static_cast<int64_t>(wr) - wl, n);
                // Clamp to the pane, keeping the depth of the columns kept.
                if (xl < 0) {
                    wl = WAt(wl, -xl, s);
                    xl = 0;
                }
                if (xr >= PaneWidth) {
                    wr = WAt(wr, -(xr - (PaneWidth - 1)), s);
                    xr = PaneWidth - 1;
                }
                if (xr >= xl) InsertSpan(static_cast<int32_t>(y), xl, xr, wl, wr, s);
            }
        }
        if (y == walk.maxY) break;
        walk.Step();
    }
}

// Run this once, after the last insertion, with the faces' spanHead and spanTail null. Each face's
// list then goes from top to bottom and from left to right.
void SpanLinkFaces() {
    for (int32_t y = 0; y < LineCount; ++y) {
        for (Span* s = LineHeads[y]; s; s = s->next) {
            s->line = y;
            s->nextOfFace = nullptr;
            ViewFace* f = s->face;
            if (f->spanTail) {
                f->spanTail->nextOfFace = s;
            } else {
                f->spanHead = s;
            }
            f->spanTail = s;
        }
    }
}

// Spans can overlap in the beside mode, so the search goes on to the end and the last match in the
// line wins.
Span* SpanPick(int32_t x, int32_t y) {
    if (y < 0 || y >= LineCount) return nullptr;
    Span* found = nullptr;
    for (Span* s = LineHeads[y]; s; s = s->next) {
        if (s->x0 <= x && x <= s->x1) found = s;
    }
    return found;
}

// A count above the pool's capacity means that some spans were left out.
int32_t SpanCount() { return PoolAsked; }

Span* SpanLine(int32_t y) { return y >= 0 && y < LineCount ? LineHeads[y] : nullptr; }
