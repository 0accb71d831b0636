/*
 * Builds and fills a VIEW for one frame, then resolves which stored faces are visible. A frame
 * runs VIEW_reset, VIEW_set_camera, the add calls, VIEW_render and then VIEW_draw. The add calls
 * cull an object or its parts by bounding sphere, refresh its lighting and hand the surviving
 * faces to AddObjectFaces, which works with the view's cursors. VIEW_render sorts the two face
 * lists and inserts their polygons into the span pool owned by the PSPACE. The pipeline's shortage
 * flags are shared by all views, so resetting one view clears them for the others too.
 */
#include "engine/view.h"

#include <algorithm>
#include <cstdlib>

#include "engine/camera.h"
#include "engine/code_protect.h"
#include "engine/fixed.h"
#include "engine/instance.h"
#include "engine/list.h"
#include "engine/matrix.h"
#include "engine/object.h"
#include "engine/polygon_pipeline.h"
#include "engine/polygon_raster.h"
#include "engine/pspace.h"
#include "engine/render_entry.h"
#include "engine/span_buffer.h"
#include "engine/tpl.h"

namespace {
int32_t Magnitude(int32_t v) { return v < 0 ? WrapNeg(v) : v; }

// A sphere (camera-space centre c, radius r, widened to `reach` for the side
// tests) that lies wholly outside the view volume.
bool Outside(const CAMERA* camera, const VECTOR& c, int32_t r, int32_t reach) {
    // Camera space looks down negative z, so nearZ is the larger bound. With nearZ -1, farZ -100
    // and r 5, a centre at z 5 is outside (0 > -1), and so is one at z -105 (-100 <= -100). The
    // sums are 64-bit so that they cannot wrap.
    if (static_cast<int64_t>(c.z) - r > camera->nearZ) return true;
    if (static_cast<int64_t>(c.z) + r <= camera->farZ) return true;
    // Depth times slope is the half-width of the view at the centre's depth, and the magnitudes
    // let one test serve both sides. With slope 1, z -10 and reach 4, the sphere is outside once
    // |x| is 14 or more.
    if (static_cast<int64_t>(reach) + Magnitude(FixedMul(c.z, camera->slopeH)) <= Magnitude(c.x)) return true;
    if (static_cast<int64_t>(reach) + Magnitude(FixedMul(c.z, camera->slopeV)) <= Magnitude(c.y)) return true;
    return false;
}

// Normal dots are recomputed only when the eye point moved.
void Relight(OBJECT* object, const VECTOR& eye) {
    if (PointsDiffer(&object->eye, &eye, 0)) {
        OBJECT_light(object, object->normalDots, &eye);
        // Saved only after the dots are computed, so that object->eye names the eye point
        // normalDots belong to.
        object->eye = eye;
    }
}

int32_t CheckRoom(VIEW* view) {
    // Crossed cursors mean no slot is left, so filling the last one already reports failure. Faces
    // stored before that stay in the view.
    if (PipelineFacesShort || view->upCursor > view->downCursor) {
        PSPACE_error(view->owner, "VIEW_add_object(): Insufficient faces allocated for view.\n");
        return 0;
    }
    if (PipelineVerticesShort || view->vertexCursor > view->lastVertex) {
        PSPACE_error(view->owner, "VIEW_add_object(): Insufficient vertices allocated for view.\n");
        return 0;
    }
    return 1;
}

// VIEW_construct also calls this on a partly built view, where members not yet made are still
// null, so each call here must accept null. The record goes last because it holds the other
// pointers.
void Free(VIEW* view) {
    PaneFree(view->spritePane);
    WindowFree(view->spriteWindow);
    CountedFree(view->firstFace);
    CountedFree(view->firstVertex);
    CountedFree(view);
}
}  // namespace

VIEW* VIEW_construct(PSPACE* pspace, int32_t faces, int32_t vertices, int32_t spriteWidth, int32_t spriteHeight) {
    // Negative counts are raised to 1 as well, so that lastFace and lastVertex point at real
    // elements.
    if (faces <= 0) faces = 1;
    if (vertices <= 0) vertices = 1;
    VIEW* view = static_cast<VIEW*>(CountedCalloc(1, sizeof(VIEW)));
    if (!view) {
        PSPACE_error(pspace, "VIEW_construct(): Insufficient memory.");
        return nullptr;
    }
    view->firstFace = static_cast<ViewFace*>(CountedCalloc(static_cast<uint32_t>(faces), sizeof(ViewFace)));
    if (!view->firstFace) {
        Free(view);
        PSPACE_error(pspace, "VIEW_construct(): Insufficient memory for %d faces.", faces);
        return nullptr;
    }
    view->firstVertex = static_cast<ViewVertex*>(
        CountedCalloc(static_cast<uint32_t>(vertices) + PIPELINE_MAX_LOOP, sizeof(ViewVertex)));
    if (!view->firstVertex) {
        Free(view);
        PSPACE_error(pspace, "VIEW_construct(): Insufficient memory for %d vertices.", vertices);
        return nullptr;
    }
    view->lastFace = view->firstFace + (faces - 1);
    view->lastVertex = view->firstVertex + (vertices - 1);
    // If either dimension is zero there is no sprite window, and both sprite pointers stay null.
    if (spriteWidth != 0 && spriteHeight != 0) {
        view->spriteWindow = WindowCreate(spriteWidth, spriteHeight);
        if (!view->spriteWindow) {
            Free(view);
            PSPACE_error(pspace, "VIEW_construct(): Insufficient memory for %dx%d sprite window.", spriteWidth,
                         spriteHeight);
            return nullptr;
        }
        // Pane corners are inclusive, hence the minus 1.
        view->spritePane = PaneCreate(view->spriteWindow, 0, 0, spriteWidth - 1, spriteHeight - 1);
        if (!view->spritePane) {
            Free(view);
            PSPACE_error(pspace, "VIEW_construct(): Insufficient memory for sprite pane.");
            return nullptr;
        }
    }
    void* start = nullptr;
    uint32_t size = 0;
    PolygonRegion(&start, &size);
    // A view is refused when the memory range PolygonRegion reports cannot be made writable.
    if (!MakeCodeWritable(start, size)) {
        Free(view);
        PSPACE_error(pspace, "VIEW_construct(): Unable to initialize VFX polygon primitives.");
        return nullptr;
    }
    view->camera = nullptr;
    view->owner = pspace;
    VIEW_reset(view);
    return view;
}

void VIEW_destroy(VIEW* view) {
    if (!view) return;
    Free(view);
}

void VIEW_reset(VIEW* view) {
    // Rewinding the cursors empties both lists without clearing the records; VIEW_render then
    // counts zero faces in each.
    view->upCursor = view->firstFace;
    view->downCursor = view->lastFace;
    view->vertexCursor = view->firstVertex;
    PipelineFacesShort = 0;
    PipelineVerticesShort = 0;
    PipelineForgetVertices();
}

void VIEW_set_camera(VIEW* view, CAMERA* camera) { view->camera = camera; }

int32_t VIEW_add_object(VIEW* view, OBJECT* object) {
    const CAMERA* camera = view->camera;
    TPL* tpl = object->tpl;
    INSTANCE* instance = object->instance;
    // Having nothing to draw, or no camera yet, counts as success. Only CheckRoom makes this
    // function return 0.
    if (!camera || !tpl || !instance) return 1;
    VECTOR c;
    VectorTransform(&tpl->sphereCentre, &c, &instance->view);
    int32_t r = tpl->sphereRadius;
    if (Outside(camera, c, r, WrapAdd(r, r))) return 1;
    VECTOR eye;
    InverseTranslation(&eye, &instance->view);
    Relight(object, eye);
    const int32_t first = 0;
    if (tpl->cameraFacing) {
        int32_t index = 0, yaw = 0, pitch = 0;
        // The view index comes from the eye in the object's unturned space, so it must be found
        // before instance->view is replaced below.
        FaceCameraAngles(&eye, nullptr, nullptr, &index);
        VECTOR forward{0, 0, FIXED_ONE}, axis;
        VectorRotateTransposed(&forward, &axis, &instance->view);
        FaceCameraAngles(&axis, &yaw, &pitch, nullptr);
        // The turn is applied to a copy, leaving instance->local as it was, but instance->view
        // keeps the turned result after the call.
        MATRIX turned = instance->local;
        MATRIX_rotate(&turned, 1, 2, yaw);
        MATRIX_rotate(&turned, 1, 1, pitch);
        const MATRIX& outer = instance->parent ? instance->parent->view : camera->matrix;
        MATRIX_multiply(outer, turned, &instance->view);
        AddObjectFaces(view, object, &first, 1, index, FACES_RANGE);
    } else {
        AddObjectFaces(view, object, &first, tpl->faceCount, 0, FACES_RANGE);
    }
    return CheckRoom(view);
}

int32_t VIEW_add_object_parts(VIEW* view, OBJECT* object) {
    const CAMERA* camera = view->camera;
    TPL* tpl = object->tpl;
    INSTANCE* instance = object->instance;
    if (!camera || !tpl || !instance) return 1;
    VECTOR eye;
    InverseTranslation(&eye, &instance->view);
    Relight(object, eye);
    // Cleared once per call and not per part, so marks made in it last across all the parts.
    BitSetClear(object->faceSet);
    const int32_t r = tpl->partRadius;
    for (int32_t i = 0; i < object->partCount; ++i) {
        int32_t part = object->partOrder[i];
        // An entry outside the template's parts would index past partCentres and partEntry.
        if (part < 0 || part >= tpl->partCount) continue;
        VECTOR c;
        VectorTransform(&tpl->partCentres[part], &c, &instance->view);
        if (Outside(camera, c, r, r)) continue;
        // The entry points at a count followed by face numbers: with entry 5 and a count of 3, the
        // faces are at 6, 7 and 8.
        const int32_t* list = tpl->partFaceLists + tpl->partEntry[part];
        AddObjectFaces(view, object, list + 1, list[0], 0, FACES_LISTED);
    }
    return CheckRoom(view);
}

int32_t VIEW_render(VIEW* view) {
    PSPACE* space = view->owner;
    const CAMERA* camera = view->camera;
    if (!space || !camera) return 0;
    // upCursor is one past the first list and downCursor one before the second. With 10 slots, 3
    // opaque faces and 2 others, they stand at 3 and 7, giving counts of 3 and 2.
    size_t firstCount = static_cast<size_t>(view->upCursor - view->firstFace);
    ViewFace* secondStart = view->downCursor + 1;
    size_t secondCount = static_cast<size_t>(view->lastFace + 1 - secondStart);
    // The orders of CompareDepthDescending and CompareDepthAscending as
    // inline "comes before" tests. Every stored face has its own vertex
    // array, so the order is total and std::sort gives what qsort gives.
    auto nearerFirst = [](const ViewFace& a, const ViewFace& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.vertices < b.vertices;
    };
    auto fartherFirst = [](const ViewFace& a, const ViewFace& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.vertices < b.vertices;
    };
    // Sorting moves whole ViewFace records, so it must precede SpanInsertPolygon, which is given
    // their addresses.
    if (firstCount > 1) std::sort(view->firstFace, view->firstFace + firstCount, nearerFirst);
    if (secondCount > 1) std::sort(secondStart, secondStart + secondCount, fartherFirst);
    SpanInit(camera->pane, space->spanPool, space->spanCapacity, space->lineHeads, space->lineCapacity);
    for (size_t i = 0; i < firstCount; ++i) {
        ViewFace* f = &view->firstFace[i];
        f->spanHead = f->spanTail = nullptr;
        // Fewer than three vertices enclose no area; such a face keeps its null spanTail and
        // VIEW_draw skips it.
        if (f->vertexCount >= 3) SpanInsertPolygon(f, SPAN_MODE_OPAQUE);
    }
    space->spansUsed = SpanCount();
    // Exactly filling the pool is accepted. On overflow the function returns before SpanLinkFaces,
    // so the view must not be drawn.
    if (space->spansUsed > space->spanCapacity) {
        PSPACE_error(space, "VIEW_render(): Insufficient spans allocated in PSPACE.\n");
        return 0;
    }
    for (size_t i = 0; i < secondCount; ++i) {
        ViewFace* f = &secondStart[i];
        f->spanHead = f->spanTail = nullptr;
        if (f->vertexCount >= 3) SpanInsertPolygon(f, SPAN_MODE_BESIDE);
    }
    // The pool was not reset between the passes, so this count covers the spans of both lists.
    space->spansUsed = SpanCount();
    if (space->spansUsed > space->spanCapacity) {
        PSPACE_error(space, "VIEW_span_sort(): Insufficient spans allocated in PSPACE.\n");
        return 0;
    }
    SpanLinkFaces();
    return 1;
}
