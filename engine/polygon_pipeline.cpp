#include "engine/polygon_pipeline.h"

#include <cstring>

#include "engine/camera.h"
#include "engine/instance.h"
#include "engine/list.h"
#include "engine/material.h"
#include "engine/matrix.h"
#include "engine/object.h"
#include "engine/pspace.h"
#include "engine/texture_cache.h"
#include "engine/view.h"

int32_t PipelineFacesShort = 0;
int32_t PipelineVerticesShort = 0;

namespace {
int32_t Threshold = CAMERA_NEAR;
int32_t K = FIXED_ONE;
ViewVertex Scratch[PIPELINE_MAX_LOOP];

// A template vertex in camera space with the corner values it carries.
struct Point {
    VECTOR p;
    int32_t u, v, shade;
};

// A template vertex of the current object in camera space and projected:
// the transform and the perspective divide depend on nothing but the vertex
// and the camera, so each vertex is done once however many corners share
// it; only u and v (per corner) are multiplied per use.
struct CachedVertex {
    VECTOR p;
    int32_t x, y, w;  // ViewVertexFromPoint's x, y, w
    bool nearPath;    // nearer than the threshold: w held at 1.0, u and v kept
};
const int32_t VERTEX_CACHE = 2048;  // templates with more vertices go uncached
CachedVertex VertexCache[VERTEX_CACHE];
uint32_t VertexStamp[VERTEX_CACHE];
uint32_t Generation = 1;  // a stamp equal to it marks a vertex done
// What the cached vertices were made with: they hold while the same
// template is drawn with the same view matrix and camera.
struct CacheKey {
    const TPL* tpl;
    int32_t matrix[12];
    int32_t k, threshold;
};
CacheKey Key{};

// Camera-space point to projected x, y, w; true on the near path.
bool ProjectPoint(const VECTOR* p, int32_t* x, int32_t* y, int32_t* w) {
    if (p->z >= Threshold) {
        // Nearer than the threshold the 2.30 reciprocal would overflow: w is
        // held at 1.0 and the point divided in 16.16.
        int32_t s = WrapNeg(FixedReciprocal(FixedMul(K, p->z)));
        *x = FixedMul(p->x, s);
        *y = FixedMul(p->y, s);
        *w = FIXED30_ONE;
        return true;
    }
    int32_t r = WrapNeg(FixedReciprocal30(FixedMul(K, p->z)));
    *x = FixedMul30(p->x, r);
    *y = FixedMul30(p->y, r);
    *w = r;
    return false;
}

void ForgetCache() {
    Key.tpl = nullptr;
    if (++Generation == 0) {
        // After 2^32 changes the stamps could match again: start afresh.
        memset(VertexStamp, 0, sizeof VertexStamp);
        Generation = 1;
    }
}

void UseCacheFor(const TPL* tpl, const MATRIX* m) {
    if (Key.tpl == tpl && Key.k == K && Key.threshold == Threshold && !memcmp(Key.matrix, m->w, sizeof Key.matrix)) {
        return;
    }
    ForgetCache();
    Key.tpl = tpl;
    Key.k = K;
    Key.threshold = Threshold;
    memcpy(Key.matrix, m->w, sizeof Key.matrix);
}

// Template vertex i, transformed and projected (through the cache when it
// has room); *scratch holds it otherwise.
const CachedVertex& TemplateVertex(const TPL* tpl, const MATRIX* m, int32_t i, CachedVertex* scratch) {
    const bool room = static_cast<uint32_t>(i) < static_cast<uint32_t>(VERTEX_CACHE);
    CachedVertex* c = room ? &VertexCache[i] : scratch;
    if (room && VertexStamp[i] == Generation) return *c;
    VectorTransform(&tpl->vertices[i], &c->p, m);
    c->nearPath = ProjectPoint(&c->p, &c->x, &c->y, &c->w);
    if (room) VertexStamp[i] = Generation;
    return *c;
}

// ViewVertexFromPoint of a cached vertex with the corner's values.
void ViewVertexFromCache(const CachedVertex& c, int32_t shade, int32_t u, int32_t v, ViewVertex* out) {
    out->x = c.x;
    out->y = c.y;
    out->w = c.w;
    out->u = c.nearPath ? u : FixedMul30(u, c.w);
    out->v = c.nearPath ? v : FixedMul30(v, c.w);
    out->shade = shade;
}

int32_t Lerp(int32_t a, int32_t b, int32_t t) { return WrapAdd(a, FixedMul(t, WrapSub(b, a))); }

// The point where the edge a -> b meets the near plane.
Point CutAtNear(const Point& a, const Point& b, int32_t nearZ, bool shade) {
    int32_t t = FixedDiv(WrapSub(nearZ, a.p.z), WrapSub(b.p.z, a.p.z));
    Point c;
    c.p.x = Lerp(a.p.x, b.p.x, t);
    c.p.y = Lerp(a.p.y, b.p.y, t);
    c.p.z = nearZ;
    c.u = Lerp(a.u, b.u, t);
    c.v = Lerp(a.v, b.v, t);
    c.shade = shade ? Lerp(a.shade, b.shade, t) : a.shade;
    return c;
}

int32_t Coordinate(const ViewVertex& v, int32_t axis) { return axis == 1 ? v.x : (axis == 2 ? v.y : v.w); }

// One Sutherland-Hodgman pass against the plane coordinate(axis) = value,
// keeping the side where sign * (c - value) >= 0. -1 when the output would
// not fit (a loop that is not convex).
int32_t ClipPass(const ViewVertex* in, int32_t n, ViewVertex* out, int32_t room, int32_t axis, int32_t value,
                 int32_t sign, uint32_t flags) {
    auto inside = [&](const ViewVertex& v) {
        int64_t d = static_cast<int64_t>(Coordinate(v, axis)) - value;
        return sign > 0 ? d >= 0 : d <= 0;
    };
    int32_t k = 0;
    const ViewVertex* p = &in[n - 1];
    for (int32_t i = 0; i < n; ++i) {
        const ViewVertex* c = &in[i];
        bool pin = inside(*p), cin = inside(*c);
        if (pin) {
            if (k >= room) return -1;
            out[k++] = *p;
        }
        if (pin != cin) {
            if (k >= room) return -1;
            ClipEdgeAt(axis, value, c, p, &out[k++], flags);
        }
        p = c;
    }
    return k;
}

bool SameXY(const ViewVertex& a, const ViewVertex& b) { return a.x == b.x && a.y == b.y; }

int CompareAddresses(const ViewFace* a, const ViewFace* b) {
    if (a->vertices == b->vertices) return 0;
    return a->vertices < b->vertices ? -1 : 1;
}
}  // namespace

void PipelineForgetVertices() { ForgetCache(); }

void PipelineSetCamera(const CAMERA* camera) {
    Threshold = camera->threshold;
    K = camera->k;
}

void ViewVertexFromPoint(const VECTOR* p, int32_t shade, int32_t u, int32_t v, ViewVertex* out) {
    CachedVertex c;
    c.nearPath = ProjectPoint(p, &c.x, &c.y, &c.w);
    ViewVertexFromCache(c, shade, u, v, out);
}

void ClipEdgeAt(int32_t axis, int32_t value, const ViewVertex* a, const ViewVertex* b, ViewVertex* out,
                uint32_t flags) {
    int32_t t = FixedDiv30(WrapSub(value, Coordinate(*a, axis)), WrapSub(Coordinate(*b, axis), Coordinate(*a, axis)));
    auto lerp = [t](int32_t x, int32_t y) { return WrapAdd(x, FixedMul30(WrapSub(y, x), t)); };
    ViewVertex r = *a;
    r.x = axis == 1 ? value : lerp(a->x, b->x);
    r.y = axis == 2 ? value : lerp(a->y, b->y);
    // w is interpolated on every plane: a crossing left without depth would
    // corrupt the span buffer's visibility and the perspective divide.
    r.w = axis == 3 ? value : lerp(a->w, b->w);
    if (flags & FACE_CARRY_SHADE) r.shade = lerp(a->shade, b->shade);
    if (flags & FACE_CARRY_UV) {
        r.u = lerp(a->u, b->u);
        r.v = lerp(a->v, b->v);
    }
    *out = r;
}

void ReverseWinding(ViewFace* face) {
    ViewVertex* v = face->vertices;
    for (int32_t i = 0, j = face->vertexCount - 1; i < j; ++i, --j) {
        ViewVertex t = v[i];
        v[i] = v[j];
        v[j] = t;
    }
}

void ClipPolygonToFrustum(ViewFace* face, const CAMERA* camera) {
    if (face->flags & FACE_REVERSED) ReverseWinding(face);
    int32_t wFar = FIXED30_ONE;
    if (camera->threshold > camera->farZ) wFar = WrapNeg(FixedReciprocal30(FixedMul(camera->k, camera->farZ)));
    uint32_t codes = 0;
    for (int32_t i = 0; i < face->vertexCount; ++i) {
        const ViewVertex& v = face->vertices[i];
        if (v.w < wFar) codes |= 16;
        if (v.x > camera->boundX) codes |= 8;
        if (v.x < WrapNeg(camera->boundX)) codes |= 4;
        if (v.y < WrapNeg(camera->boundY)) codes |= 2;
        if (v.y > camera->boundY) codes |= 1;
    }
    if (!codes) return;
    const struct {
        uint32_t bit;
        int32_t axis, value, sign;
    } planes[PIPELINE_CLIP_PLANES] = {
        {16, 3, wFar, 1},
        {8, 1, camera->boundX, -1},
        {2, 2, WrapNeg(camera->boundY), 1},
        {4, 1, WrapNeg(camera->boundX), 1},
        {1, 2, camera->boundY, -1},
    };
    // The face's own array has room for its loop plus one vertex per plane.
    const int32_t room = face->vertexCount + PIPELINE_CLIP_PLANES;
    ViewVertex* from = face->vertices;
    ViewVertex* to = Scratch;
    int32_t n = face->vertexCount;
    for (const auto& plane : planes) {
        if (!(codes & plane.bit)) continue;
        n = ClipPass(from, n, to, room, plane.axis, plane.value, plane.sign, face->flags);
        if (n < 3) {
            face->vertexCount = 0;
            return;
        }
        ViewVertex* t = from;
        from = to;
        to = t;
    }
    if (from == Scratch) memcpy(face->vertices, Scratch, sizeof(ViewVertex) * static_cast<size_t>(n));
    face->vertexCount = n;
}

void ProjectPolygon(ViewFace* face, const CAMERA* camera) {
    ViewVertex* v = face->vertices;
    int32_t key = INT32_MIN, minW = INT32_MAX, minDistance = INT32_MAX;
    // The distances serve lighting and the flat distance only; without
    // either the divide per vertex is left out.
    const bool distances = (face->flags & FACE_LIT) || camera->flatDistance;
    for (int32_t i = 0; i < face->vertexCount; ++i) {
        if (v[i].w > key) key = v[i].w;
        if (v[i].w < minW) minW = v[i].w;
        int32_t distance = 0;
        if (distances) {
            VECTOR d{v[i].x, v[i].y, FixedDiv30(FIXED_ONE, v[i].w)};
            distance = FastLength(&d);
            if (distance < minDistance) minDistance = distance;
        }
        if (face->flags & FACE_LIT) {
            int32_t shade = v[i].shade;
            if (distance <= camera->lightRange) {
                uint32_t boost = static_cast<uint32_t>(WrapSub(FIXED_ONE, FixedDiv(distance, camera->lightRange))) * 4u;
                shade = WrapAdd(shade, static_cast<int32_t>(boost));
            }
            int64_t row = (static_cast<int64_t>(FIXED_ONE) - shade) * 128;
            v[i].shade = static_cast<int32_t>(row < 0 ? 0 : (row > 0xFF0000 ? 0xFF0000 : row));
        }
        int64_t sx = static_cast<int64_t>(camera->centreX) + FixedMul(v[i].x, camera->scaleX);
        int64_t sy = static_cast<int64_t>(camera->centreY) - FixedMul(v[i].y, camera->scaleY);
        v[i].x = static_cast<int32_t>(sx / 65536);
        v[i].y = static_cast<int32_t>(sy / 65536);
    }
    face->depth = key;
    if ((camera->perspectiveDistance || camera->perspectiveRange) && (face->flags & FACE_PERSPECTIVE) &&
        key < camera->perspectiveDistance && static_cast<int64_t>(key) - minW < camera->perspectiveRange) {
        face->flags &= ~FACE_PERSPECTIVE;
    }
    if (camera->flatDistance && (face->flags & FACE_TEXTURED) && minDistance > camera->flatDistance) {
        face->flags = (face->flags & ~(FACE_TEXTURED | FACE_PERSPECTIVE)) | FACE_FLAT;
    }
    if (camera->scaleY < 0) ReverseWinding(face);
}

int CompareDepthDescending(const void* a, const void* b) {
    const ViewFace* fa = static_cast<const ViewFace*>(a);
    const ViewFace* fb = static_cast<const ViewFace*>(b);
    if (fa->depth != fb->depth) return fb->depth > fa->depth ? 1 : -1;
    return CompareAddresses(fa, fb);
}

int CompareDepthAscending(const void* a, const void* b) {
    const ViewFace* fa = static_cast<const ViewFace*>(a);
    const ViewFace* fb = static_cast<const ViewFace*>(b);
    if (fa->depth != fb->depth) return fa->depth > fb->depth ? 1 : -1;
    return CompareAddresses(fa, fb);
}

void AddObjectFaces(VIEW* view, OBJECT* object, const int32_t* list, int32_t count, int32_t argument,
                    int32_t mode) {
    const CAMERA* camera = view->camera;
    PipelineSetCamera(camera);
    const TPL* tpl = object->tpl;
    const PSPACE* space = view->owner;
    const MATRIX* m = &object->instance->view;
    const bool facing = tpl->cameraFacing == 1;
    UseCacheFor(tpl, m);
    // Physical room: the logical vertex array plus the slack of one face.
    ViewVertex* roomEnd = view->lastVertex + 1 + PIPELINE_MAX_LOOP;
    for (int32_t k = 0; k < count; ++k) {
        int32_t f = (mode & FACES_RANGE) ? list[0] + k : list[k];
        if (f < 0 || f >= tpl->faceCount) continue;
        if (mode & FACES_LISTED) {
            if (BitSetTest(object->faceSet, static_cast<uint32_t>(f))) continue;
            BitSetSet(object->faceSet, static_cast<uint32_t>(f));
        }
        MATERIAL* material = tpl->materials[tpl->faceMaterial[f]].material;
        uint32_t kind = material ? material->kind : 0;
        uint8_t& byte = object->faceFlags[f];
        uint32_t flags = 0;
        int32_t dot = WrapAdd(object->normalDots[tpl->faceNormal[f]], tpl->facePlane[f]);
        if (dot < 0 && !facing) {
            byte |= 0x01;
            bool keep = (byte & 0x10) || (kind & FACE_TWO_SIDED) || (space && (space->faceOrMask & FACE_TWO_SIDED));
            if (!keep) continue;
            flags = FACE_REVERSED;
        } else {
            byte &= static_cast<uint8_t>(~0x01);
        }
        int32_t texW = 0, texH = 0;
        if (!facing && !(kind & FACE_FLAT) && material && material->cache) {
            texW = static_cast<int32_t>(static_cast<uint32_t>(material->cache->width) << 16);
            texH = static_cast<int32_t>(static_cast<uint32_t>(material->cache->height) << 16);
        }
        int32_t corners = tpl->faceCornerCount[f];
        ViewVertex* out = view->vertexCursor;
        if (out + 2 * corners + PIPELINE_CLIP_PLANES > roomEnd) {
            PipelineVerticesShort = 1;
            continue;
        }
        // The vertex loop, cut at the near plane on its edges.
        int32_t n = 0;
        const int32_t nearZ = camera->nearZ, farZ = camera->farZ;
        const bool cutShade = (byte & 0x08) != 0;
        // FixedMul by a zero scale is 0: flat faces skip the products.
        const bool scaled = !facing && (texW | texH) != 0;
        for (int32_t c = 0; c < corners; ++c) {
            int32_t ci = tpl->faceFirstCorner[f] + c;
            int32_t e = tpl->cornerEdge[ci];
            Point a{{0, 0, 0}, tpl->cornerU1[ci], tpl->cornerV1[ci], object->cornerShadeA[ci]};
            Point b{{0, 0, 0}, tpl->cornerU2[ci], tpl->cornerV2[ci], object->cornerShadeB[ci]};
            int32_t va = tpl->edgeFirst[e], vb = tpl->edgeSecond[e];
            if (tpl->cornerReversed[ci]) {
                Point t = a;
                a = b;
                b = t;
                int32_t tv = va;
                va = vb;
                vb = tv;
            }
            if (scaled) {
                a.u = FixedMul(a.u, texW);
                a.v = FixedMul(a.v, texH);
                b.u = FixedMul(b.u, texW);
                b.v = FixedMul(b.v, texH);
            } else if (!facing) {
                a.u = a.v = b.u = b.v = 0;
            }
            CachedVertex scratchA, scratchB;
            const CachedVertex& ca = TemplateVertex(tpl, m, va, &scratchA);
            const CachedVertex& cb = TemplateVertex(tpl, m, vb, &scratchB);
            a.p = ca.p;
            b.p = cb.p;
            if ((a.p.z > nearZ && b.p.z > nearZ) || (a.p.z < farZ && b.p.z < farZ)) continue;
            ViewVertex start, end;
            if (a.p.z > nearZ && b.p.z <= nearZ) {
                Point s = CutAtNear(a, b, nearZ, cutShade);
                ViewVertexFromPoint(&s.p, s.shade, s.u, s.v, &start);
            } else {
                ViewVertexFromCache(ca, a.shade, a.u, a.v, &start);
            }
            if (a.p.z <= nearZ && b.p.z > nearZ) {
                Point t = CutAtNear(a, b, nearZ, cutShade);
                ViewVertexFromPoint(&t.p, t.shade, t.u, t.v, &end);
            } else {
                ViewVertexFromCache(cb, b.shade, b.u, b.v, &end);
            }
            if (n == 0 || !SameXY(out[n - 1], start)) out[n++] = start;
            out[n++] = end;
        }
        if (n > 2 && SameXY(out[n - 1], out[0])) --n;
        if (n < 3) continue;
        flags |= kind;
        if (byte & 0x04) flags |= FACE_OUTLINE;
        if (byte & 0x08) flags |= FACE_CARRY_SHADE;
        ViewFace face{out, n, 0, flags, object, f, material, nullptr, nullptr};
        if (facing && object->faceCallback) object->faceCallback(&face, argument);
        if (space) face.flags = (face.flags & space->faceAndMask) | space->faceOrMask;
        if (face.vertexCount < 3) continue;
        ClipPolygonToFrustum(&face, camera);
        if (face.vertexCount < 3) continue;
        ProjectPolygon(&face, camera);
        bool second = (kind & FACE_SECOND_LIST) != 0;
        if (view->upCursor > view->downCursor) {
            PipelineFacesShort = 1;
            continue;
        }
        if (second) {
            *view->downCursor = face;
            view->downCursor -= 1;
        } else {
            *view->upCursor = face;
            view->upCursor += 1;
        }
        view->vertexCursor += face.vertexCount;
    }
}
