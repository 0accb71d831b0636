/*
 * Fills the faces of a view as horizontal lines between two edge walkers, halving the vertex
 * coordinates on the way. FillViewFaces sets the screen target, FillFace clears the two walkers,
 * and FillPolygonHalf moves them down from the topmost vertex until they meet. A face that
 * collapses to one line or stops being convex goes to FillDegenerate. The walkers are file-wide
 * state, so faces must be filled one at a time. DestroyNodeLink4 stands apart and releases a block
 * together with the instance it points to.
 */
#include "engine/flat_fill.h"

#include "engine/camera.h"
#include "engine/instance.h"
#include "engine/log.h"
#include "engine/material.h"
#include "engine/pspace.h"
#include "engine/render_entry.h"
#include "engine/screen_prims.h"
#include "engine/view.h"

uint8_t DegenerateRed = 0;
uint8_t DegenerateBlue = 0;
uint8_t DegenerateGrey = 0;

namespace {
EdgeRecord LeftEdge;
EdgeRecord RightEdge;

const int32_t NEAR_ENOUGH = 0x40000;  // depth 4.0: nearer faces leave their lines alone
}  // namespace

// Until this runs, all three colours are palette index 0.
void PickDegenerateColours() {
    DegenerateRed = static_cast<uint8_t>(NearestPaletteColour(255, 80, 80));
    DegenerateBlue = static_cast<uint8_t>(NearestPaletteColour(80, 80, 255));
    DegenerateGrey = static_cast<uint8_t>(NearestPaletteColour(80, 80, 80));
}

void FillHLine(int32_t x0, int32_t x1, int32_t y, int32_t colour) {
    DrawHLine(static_cast<int16_t>(x0), static_cast<int16_t>(y), static_cast<int16_t>(x1),
              static_cast<uint8_t>(colour));
}

// Takes y as a target line, already halved, while the x values in v are still at full size:
// vertices spanning 10 to 31 give columns 5 to 15.
void FillDegenerate(const ViewVertex* v, int32_t n, int32_t y, int32_t colour) {
    if (n < 2 || n > 7) {
        LogMessage("Range error!\n");
        return;
    }
    int32_t lo = 0x7FFFFFFF, hi = -1;
    for (int32_t i = 0; i < n; ++i) {
        if (v[i].x < lo) lo = v[i].x;
        if (v[i].x > hi) hi = v[i].x;
    }
    uint8_t c = colour == 39 ? DegenerateRed : (colour == 68 ? DegenerateBlue : DegenerateGrey);
    DrawHLine(static_cast<int16_t>(lo / 2), static_cast<int16_t>(y), static_cast<int16_t>(hi / 2), c);
}

void FillPolygonHalf(const ViewVertex* v, int32_t n, int32_t colour) {
    if (n < 3) {
        LogMessage("Small n_points!\n");
        return;
    }
    int32_t top = 0;
    for (int32_t i = 1; i < n; ++i) {
        if (v[i].y < v[top].y) top = i;
    }
    int32_t y = v[top].y / 2;
    // Each edge runs from its start vertex to its end vertex; both walkers
    // begin at the top, the left one going backward through the loop.
    int32_t leftStart = top, leftEnd = top, rightStart = top, rightEnd = top;
    bool nothingDrawn = true;
    for (;;) {
        int32_t guard = 0;
        // Takes the next edge whenever the current one has no lines left, passing over edges that
        // EdgeSetup gives none. A triangle lying on one line with top 0 takes edge 0 to 2, then 2
        // to 1, and stops because vertex 0 is rightStart; nothing has been drawn, so finish hands
        // it to FillDegenerate.
        while (LeftEdge.lines <= 0) {
            int32_t next = leftEnd == 0 ? n - 1 : leftEnd - 1;
            if (next == rightStart || ++guard > n) goto finish;
            leftStart = leftEnd;
            leftEnd = next;
            EdgeSetup(&LeftEdge, v[leftStart].x / 2, v[leftStart].y / 2, v[leftEnd].x / 2, v[leftEnd].y / 2);
        }
        guard = 0;
        while (RightEdge.lines <= 0) {
            int32_t next = rightEnd + 1 == n ? 0 : rightEnd + 1;
            if (next == leftStart || ++guard > n) goto finish;
            rightStart = rightEnd;
            rightEnd = next;
            EdgeSetup(&RightEdge, v[rightStart].x / 2, v[rightStart].y / 2, v[rightEnd].x / 2, v[rightEnd].y / 2);
        }
        if (v[leftStart].w > NEAR_ENOUGH) {
            if (v[rightEnd].y / 2 < y || v[leftEnd].y / 2 < y) {
                // The loop turned upward: not convex.
                FillDegenerate(v, n, y, colour);
                return;
            }
            int32_t leftColumn = LeftEdge.x >> 16, rightColumn = RightEdge.x >> 16;
            FillHLine(leftColumn, rightColumn, y, colour);
            // The shaded runs come after the plain line, which could otherwise paint over them.
            // Without major, a run waits until moved is nonzero; clearing moved and storing y then
            // begins the next one.
            if (LeftEdge.lines > 0) {
                if (LeftEdge.major) {
                    GradientRunX(&LeftEdge, colour);
                } else if (LeftEdge.moved != 0) {
                    GradientRunLeftY(&LeftEdge, colour);
                    LeftEdge.moved = 0;
                    LeftEdge.runline = y;
                }
            }
            if (RightEdge.lines > 0) {
                if (RightEdge.major) {
                    GradientRunXMin(&RightEdge, rightColumn - leftColumn, colour);
                } else if (RightEdge.moved != 0) {
                    GradientRunRightY(&RightEdge, colour);
                    RightEdge.moved = 0;
                    RightEdge.runline = y;
                }
            }
        }
        // Cleared even when the depth test skipped the line, so a near face does not end up as a
        // degenerate line.
        nothingDrawn = false;
        if (LeftEdge.lines >= 0) EdgeStep(&LeftEdge);
        if (RightEdge.lines >= 0) EdgeStep(&RightEdge);
        y += 1;
    }
finish:
    if (nothingDrawn) FillDegenerate(v, n, y, colour);
}

void FillFace(VIEW* view, ViewFace* face) {
    // Zero lines in both walkers make FillPolygonHalf set up fresh edges; otherwise it would go on
    // with those of the previous face.
    LeftEdge = EdgeRecord{};
    RightEdge = EdgeRecord{};
    if (face->spanTail) {
        FillPolygonHalf(face->vertices, face->vertexCount, face->material ? face->material->paletteIndex : 0);
    } else {
        LogLevelMessage(FLAT_FILL_LOG_LEVEL, "FillFace(): face %d of view %p kept no span.\n", face->faceIndex,
                        static_cast<void*>(view));
    }
}

void FillViewFaces(VIEW* view) {
    if (!view || !view->camera || !view->camera->pane || !view->camera->pane->window) return;
    Window* window = view->camera->pane->window;
    SetScreenTarget(window->pixels, window->widthMinus1 + 1, window->heightMinus1 + 1);
    if (!window->pixels) {
        LogMessage("BUFFER IS NULL!!\n");
        return;
    }
    for (ViewFace* f = view->firstFace; f < view->upCursor; ++f) FillFace(view, f);
}

void DestroyNodeLink4(void* thing) {
    if (!thing) return;
    INSTANCE** back = static_cast<INSTANCE**>(thing);
    if (INSTANCE* instance = *back) {
        // Cleared first so that the instance no longer points at this block while INSTANCE_destroy
        // runs.
        instance->thing = nullptr;
        INSTANCE_destroy(instance);
    }
    CountedFree(thing);
}
