// VIEW_draw: every face that kept a span is drawn by the rasterizer routine
// its flags call for, opaque faces first, then the second list farthest
// first.
#include "engine/camera.h"
#include "engine/fixed.h"
#include "engine/line_draw.h"
#include "engine/material.h"
#include "engine/object.h"
#include "engine/palette.h"
#include "engine/polygon_pipeline.h"
#include "engine/polygon_raster.h"
#include "engine/pspace.h"
#include "engine/render_entry.h"
#include "engine/span_buffer.h"
#include "engine/view.h"

namespace {
// Above this w step per pixel along the face's widest span, perspective is
// made exact every 16 pixels rather than only at run ends.
const int32_t STEEP_DEPTH = 0x432;
const intptr_t OUTLINE_COLOUR = 15;

int32_t Magnitude(int32_t v) { return v < 0 ? WrapNeg(v) : v; }

// The first of equally wide spans wins. Starting from -1 lets a zero-width span count, and a face
// without spans gives null.
const Span* WidestSpan(const ViewFace* face) {
    const Span* widest = face->spanHead;
    int32_t best = -1;
    for (const Span* s = face->spanHead; s; s = s->nextOfFace) {
        int32_t width = Magnitude(s->x1 - s->x0);
        if (width > best) {
            best = width;
            widest = s;
        }
    }
    return widest;
}

// Affine faces carry u and v times w from the pipeline; the routines want
// plain texel coordinates.
void DivideByW(ViewFace* face) {
    // This overwrites the stored vertices, so it may run only once per face and frame. A u of 16
    // at w 0.5 arrives as 8 and is divided back to 16.
    for (int32_t i = 0; i < face->vertexCount; ++i) {
        ViewVertex& v = face->vertices[i];
        v.u = FixedDiv30(v.u, v.w);
        v.v = FixedDiv30(v.v, v.w);
    }
}

void Outline(const Pane* pane, const ViewFace* face) {
    const ViewVertex* v = face->vertices;
    for (int32_t i = 0; i < face->vertexCount; ++i) {
        // The last vertex joins the first: a triangle gives 0-1, 1-2 and 2-0. The lines follow the
        // vertices and not the spans, so hidden stretches of an edge are drawn too.
        const ViewVertex& next = v[i + 1 == face->vertexCount ? 0 : i + 1];
        LineDraw(pane, v[i].x, v[i].y, next.x, next.y, LINE_COLOUR, OUTLINE_COLOUR);
    }
}

const uint8_t* DarkTable(const VIEW* view) {
    return view->owner && view->owner->palette ? view->owner->palette->darkTable : nullptr;
}

void DrawFace(VIEW* view, ViewFace* face, bool second) {
    MATERIAL* material = face->material;
    if (!material) return;
    TextureInfo* info = material->textureInfo ? material->textureInfo(material, face) : nullptr;
    uint32_t colour = 0;
    // Must come before DrawPolygon, since it may rewrite the u and v that the rasterizer reads.
    uint32_t mask = ViewDrawMask(face, info, second ? 1 : 0, &colour);
    DrawPolygon(view->camera->pane, face->vertices, face->vertexCount, mask, colour, face->spanHead, info,
                DarkTable(view), 0);
}
}  // namespace

uint32_t ViewDrawMask(ViewFace* face, const TextureInfo* info, int32_t second, uint32_t* colour) {
    uint32_t t = info && info->columns ? RASTER_TABLE : RASTER_WRAP;
    uint32_t mask;
    uint32_t flags = face->flags;
    *colour = 0;
    // Tested before FACE_TEXTURED, so a face with both flags is drawn with perspective and keeps
    // its u and v multiplied by w.
    if (flags & FACE_PERSPECTIVE) {
        if (second) {
            mask = t | 0x1001 | RASTER_PERSPECTIVE;
        } else {
            // The widest span stands for the whole face in choosing the cheaper or the finer
            // perspective routine; a step of exactly STEEP_DEPTH still takes the cheaper one.
            // Faces of the second list skip this choice.
            const Span* widest = WidestSpan(face);
            bool steep = widest && Magnitude(widest->step) > STEEP_DEPTH;
            mask = (steep ? RASTER_PERSPECTIVE : RASTER_PERSPECTIVE_ENDS) | t;
        }
    } else if (flags & FACE_TEXTURED) {
        mask = RASTER_AFFINE | t | (second ? 0x1001u : 0u);
        DivideByW(face);
    } else {
        mask = RASTER_FLAT | RASTER_SOLID;
        *colour = face->material ? face->material->paletteIndex : 0;
    }
    // A lit face passes its palette index as it is, while an unlit one carries it in the upper
    // half: index 5 becomes 0x50000.
    if (flags & FACE_LIT) {
        mask |= RASTER_SHADED;
    } else {
        *colour <<= 16;
    }
    return mask | RASTER_VALID;
}

int32_t VIEW_draw(VIEW* view) {
    // The frame is counted even when there is no camera or pane to draw to.
    if (view->owner) view->owner->frameCounter += 1;
    if (!view->camera || !view->camera->pane) return 1;
    const Pane* pane = view->camera->pane;
    // Relies on VIEW_render having succeeded, since spanTail and the order within each list come
    // from it.
    for (ViewFace* f = view->firstFace; f < view->upCursor; ++f) {
        if (!f->spanTail) continue;
        DrawFace(view, f, false);
        if (f->flags & FACE_OUTLINE) Outline(pane, f);
    }
    for (ViewFace* f = view->downCursor + 1; f <= view->lastFace; ++f) {
        if (!f->spanTail) continue;
        if (f->flags & FACE_CALLBACK) {
            // The callback replaces DrawFace. Without an object or a callback the face itself is
            // not drawn, but its outline still is.
            if (f->object && f->object->faceDrawCallback) f->object->faceDrawCallback(f, view);
        } else {
            DrawFace(view, f, true);
        }
        if (f->flags & FACE_OUTLINE) Outline(pane, f);
    }
    return 1;
}
