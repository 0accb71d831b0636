// The two face callbacks of every OBJECT, used by camera-facing templates:
// their single four-corner face is mapped onto the current pre-rendered view
// of a sprite table and drawn through the VIEW's sprite window.
#include "engine/camera.h"
#include "engine/fixed.h"
#include "engine/material.h"
#include "engine/object.h"
#include "engine/palette.h"
#include "engine/polygon_pipeline.h"
#include "engine/polygon_raster.h"
#include "engine/pspace.h"
#include "engine/raster.h"
#include "engine/render_entry.h"
#include "engine/sprite.h"
#include "engine/tpl.h"
#include "engine/view.h"

namespace {
// The sprite tables last found valid, by file image. SpriteTableLoad reads
// every entry of a table, and the two sprite face callbacks ask for the same
// few tables every frame: a table already checked is taken as it was, until
// its material reads the file again or frees it (SpriteFacesForget).
struct KnownTable {
    const uint8_t* image;
    uint32_t bytes;
    uint32_t count;
};
const int KNOWN_TABLES = 8;
KnownTable Known[KNOWN_TABLES] = {};
int KnownNext = 0;

bool LoadSprites(const OBJECT* object, SpriteTable* table) {
    const TPL* tpl = object->tpl;
    if (!tpl || tpl->materialCount < 1) return false;
    const MATERIAL* m = tpl->materials[0].material;
    if (!m || !m->fileImage) return false;
    for (const KnownTable& k : Known) {
        if (k.image == m->fileImage && k.bytes == m->fileBytes) {
            *table = SpriteTable{m->fileImage, m->fileBytes, k.count};
            return true;
        }
    }
    if (!SpriteTableLoad(table, m->fileImage, m->fileBytes)) return false;
    Known[KnownNext] = KnownTable{m->fileImage, m->fileBytes, table->count};
    KnownNext = (KnownNext + 1) % KNOWN_TABLES;
    return true;
}

void Swap(ViewVertex& a, ViewVertex& b) {
    ViewVertex t = a;
    a = b;
    b = t;
}

// a + (b - a) x f on x and y, f a 2.30 fraction.
void MoveAlong(ViewVertex& out, const ViewVertex& a, const ViewVertex& b, int32_t f) {
    int32_t x = WrapAdd(a.x, FixedMul30(WrapSub(b.x, a.x), f));
    int32_t y = WrapAdd(a.y, FixedMul30(WrapSub(b.y, a.y), f));
    out.x = x;
    out.y = y;
}

struct Visible {
    int32_t x0, y0, x1, y1;  // visible rectangle at the stored origin
    int32_t ox, oy;          // stored origin
};

bool VisibleRect(const SpriteTable* table, uint32_t sprite, Visible* r) {
    uint32_t origin = SpriteStoredOrigin(table, sprite);
    r->ox = static_cast<int16_t>(origin >> 16);
    r->oy = static_cast<int16_t>(origin & 0xFFFF);
    int32_t b[4];
    if (SpriteBounds(table, sprite, r->ox, r->oy, 0, b) != 0) return false;
    r->x0 = b[0];
    r->y0 = b[1];
    r->x1 = b[2];
    r->y1 = b[3];
    return r->x1 >= r->x0 && r->y1 >= r->y0;
}
}  // namespace

void SpriteFacesForget(const uint8_t* image) {
    for (KnownTable& k : Known) {
        if (k.image == image) k = KnownTable{};
    }
}

void SpriteFaceCallback(ViewFace* face, int32_t viewIndex) {
    OBJECT* object = face->object;
    SpriteTable table;
    // Only a loop of exactly four corners can be mapped.
    if (!object || face->vertexCount != 4 || !LoadSprites(object, &table)) {
        face->vertexCount = 0;
        return;
    }
    int32_t sprite = WrapAdd(object->firstSprite, viewIndex);
    object->spriteIndex = sprite;
    face->flags |= FACE_CALLBACK | FACE_CARRY_W | FACE_CARRY_UV | FACE_TEXTURED;
    Visible r;
    if (sprite < 0 || !VisibleRect(&table, static_cast<uint32_t>(sprite), &r)) {
        face->vertexCount = 0;
        return;
    }
    uint32_t size = SpriteStoredSize(&table, static_cast<uint32_t>(sprite));
    int32_t W = static_cast<int32_t>(size >> 16) + 1, H = static_cast<int32_t>(size & 0xFFFF) + 1;
    if (W <= 0 || H <= 0) {
        face->vertexCount = 0;
        return;
    }
    int32_t fx0 = FixedDiv30(r.x0, W), fx1 = FixedDiv30(r.x1, W);
    int32_t fy0 = FixedDiv30(r.y0, H), fy1 = FixedDiv30(r.y1, H);
    ViewVertex* P = face->vertices;
    if (P[3].u < P[0].u) Swap(P[0], P[3]);
    if (P[2].u < P[1].u) Swap(P[1], P[2]);
    if (P[1].v > P[0].v) Swap(P[0], P[1]);
    if (P[2].v > P[3].v) Swap(P[2], P[3]);
    MoveAlong(P[3], P[0], P[3], fx1);
    MoveAlong(P[0], P[0], P[3], fx0);
    MoveAlong(P[2], P[1], P[2], fx1);
    MoveAlong(P[1], P[1], P[2], fx0);
    MoveAlong(P[3], P[2], P[3], fy1);
    MoveAlong(P[0], P[1], P[0], fy1);
    MoveAlong(P[2], P[2], P[3], fy0);
    MoveAlong(P[1], P[1], P[0], fy0);
    int32_t vw = r.x1 - r.x0 + 1, vh = r.y1 - r.y0 + 1;
    object->spriteWidth = vw;
    object->spriteHeight = vh;
    const int32_t uMax = static_cast<int32_t>(static_cast<uint32_t>(vw - 1) << 16);
    const int32_t vMax = static_cast<int32_t>(static_cast<uint32_t>(vh - 1) << 16);
    P[0].u = 0, P[0].v = vMax;
    P[1].u = 0, P[1].v = 0;
    P[2].u = uMax, P[2].v = 0;
    P[3].u = uMax, P[3].v = vMax;
}

void SpriteTextureFaceCallback(ViewFace* face, VIEW* view) {
    if (!face->spanTail || !view->camera || !view->spriteWindow || !view->spritePane) return;
    OBJECT* object = face->object;
    SpriteTable table;
    if (!object || !LoadSprites(object, &table)) return;
    uint32_t mask = (face->flags & FACE_LIT) ? 0x12C1 : 0x1201;
    Window* window = view->spriteWindow;
    int32_t vw = object->spriteWidth, vh = object->spriteHeight;
    // A sprite larger than the window or the row table is not drawn.
    if (vw < 1 || vh < 1 || vw > window->widthMinus1 + 1 || vh > window->heightMinus1 + 1 || vh > VIEW_SPRITE_ROWS) {
        return;
    }
    Visible r;
    if (object->spriteIndex < 0 || !VisibleRect(&table, static_cast<uint32_t>(object->spriteIndex), &r)) return;
    Pane* pane = view->spritePane;
    pane->x0 = 0;
    pane->y0 = 0;
    pane->x1 = vw - 1;
    pane->y1 = vh - 1;
    PaneFill(pane, RASTER_CLEAR_TEXEL);
    SpriteDraw(pane, &table, static_cast<uint32_t>(object->spriteIndex), r.ox - r.x0, r.oy - r.y0);
    const int32_t pitch = window->widthMinus1 + 1;
    for (int32_t k = 0; k < VIEW_SPRITE_ROWS; ++k) view->spriteRows[k] = k * pitch;
    TextureInfo info{window->pixels, nullptr, reinterpret_cast<uint32_t*>(view->spriteRows), vw, vh};
    const uint8_t* dark = view->owner && view->owner->palette ? view->owner->palette->darkTable : nullptr;
    DrawPolygon(view->camera->pane, face->vertices, face->vertexCount, mask, 0, face->spanHead, &info, dark, 0);
}
