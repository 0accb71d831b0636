// Span buffer: visibility per scan line without a depth buffer. Each line of
// the camera's pane holds a list of spans ordered by x, each owned by one
// face and carrying its reciprocal depth w at both ends. Opaque faces go in
// nearest first and keep only the pixels where they are nearer; faces of the
// second list go in farthest first beside the spans they cover. All storage
// is the PSPACE's preallocated pool and line heads; state is module-global
// because one frame is built at a time.
#ifndef ENGINE_SPAN_BUFFER_H
#define ENGINE_SPAN_BUFFER_H

#include <cstddef>
#include <cstdint>

#include "engine/window.h"

struct ViewFace;

// Nine words. Invariants: x0 <= x1, both inside the pane; w1 is w0 moved by
// step per pixel across the span (up to the truncation of the step); among
// opaque spans of one line none overlap and x0 rises along the list.
struct Span {
    int32_t x0, x1;    // inclusive pane columns
    int32_t w0, w1;    // 2.30 reciprocal depth at x0 and x1, larger = nearer
    int32_t step;      // w per pixel
    int32_t line;      // set by SpanLinkFaces
    ViewFace* face;
    Span* nextOfFace;  // set by SpanLinkFaces
    Span* next;        // next span of the line
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(Span) == 36, "a span is nine words");
static_assert(offsetof(Span, next) == 32, "Span word 8");
#endif

enum { SPAN_MODE_OPAQUE = 0, SPAN_MODE_BESIDE = 1 };

// Line count = min(pane height, line capacity); those heads are cleared and
// the pool restarts. The pool holds poolCapacity spans: insertion stores no
// span beyond it, but SpanCount goes on counting what was asked for, so that
// the caller can report the shortage.
void SpanInit(const Pane* pane, Span* pool, int32_t poolCapacity, Span** lineHeads, int32_t lineCapacity);
// Scan-converts one projected face (pane pixels, clockwise on screen) into
// the lines. Lines below 0 and columns outside the pane are not stored.
void SpanInsertPolygon(ViewFace* face, int32_t mode);
// Appends every span, line by line and left to right, to its face's list.
void SpanLinkFaces();
// The last span of line y containing x, or null.
Span* SpanPick(int32_t x, int32_t y);
// Spans asked of the pool since SpanInit, stored or not.
int32_t SpanCount();
// The head of line y (null outside the lines); for inspection.
Span* SpanLine(int32_t y);

#endif
