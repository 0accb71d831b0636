// VIEW: the per-frame store of one camera's visible faces: two face lists
// growing toward each other in one array, a vertex array, and the sprite
// window that sprite faces are drawn through.
#ifndef ENGINE_VIEW_H
#define ENGINE_VIEW_H

#include <cstddef>
#include <cstdint>

#include "engine/window.h"

struct PSPACE;
struct CAMERA;
struct OBJECT;
struct MATERIAL;
struct Span;

// Six words. x, y in pane pixels after projection; u, v multiplied by w in
// the pipeline; w is 2.30 reciprocal depth, larger when nearer.
struct ViewVertex {
    int32_t x;
    int32_t y;
    int32_t shade;
    int32_t u;
    int32_t v;
    int32_t w;
};

// Nine words. spanTail is null when the face kept no pixel.
struct ViewFace {
    ViewVertex* vertices;
    int32_t vertexCount;
    int32_t depth;        // largest w of its vertices
    uint32_t flags;
    OBJECT* object;
    int32_t faceIndex;
    MATERIAL* material;
    Span* spanHead;
    Span* spanTail;
};

enum { VIEW_SPRITE_ROWS = 256 };

// 267 words. The first list (opaque faces) grows up from firstFace, the second
// (kind bit 0x4000) down from lastFace; full when upCursor passes downCursor.
// The record and both arrays come from CountedMalloc; the sprite window and
// pane from WindowCreate and PaneCreate.
struct VIEW {
    ViewFace* firstFace;
    ViewFace* upCursor;
    ViewFace* downCursor;
    ViewFace* lastFace;
    ViewVertex* firstVertex;
    ViewVertex* vertexCursor;
    ViewVertex* lastVertex;
    Window* spriteWindow;
    Pane* spritePane;
    int32_t spriteRows[VIEW_SPRITE_ROWS];
    CAMERA* camera;
    PSPACE* owner;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(ViewVertex) == 24, "ViewVertex is six words");
static_assert(sizeof(ViewFace) == 36, "ViewFace is nine words");
static_assert(offsetof(VIEW, spriteRows) == 9 * 4, "VIEW words 9-264");
static_assert(offsetof(VIEW, camera) == 265 * 4, "VIEW word 265");
static_assert(sizeof(VIEW) == 267 * 4, "VIEW is 267 words");
#endif

// A face count of 0 becomes 1. The vertex array keeps room for one face's
// loop and its clip crossings past the last vertex. Null with the PSPACE
// error text on failure; a failure frees what the call made.
VIEW* VIEW_construct(PSPACE* pspace, int32_t faces, int32_t vertices, int32_t spriteWidth, int32_t spriteHeight);
// Frees the sprite pane and window when present, both arrays and the record.
void VIEW_destroy(VIEW* view);
struct TextureInfo;
// The rasterizer feature mask VIEW_draw draws a face with (second: a face of
// the second list), and its colour word. Affine faces get their u and v
// divided by w here, in place.
uint32_t ViewDrawMask(ViewFace* face, const TextureInfo* info, int32_t second, uint32_t* colour);

// The per-frame steps (VIEW_reset, VIEW_set_camera, VIEW_add_object,
// VIEW_add_object_parts, VIEW_render, VIEW_draw) are declared in
// engine/render_entry.h, where shapes and cameras reach them.

#endif
