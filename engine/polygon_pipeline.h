// The polygon pipeline: turns the faces of one OBJECT into projected
// ViewFaces of a VIEW. Back-face test, assembly of the vertex loop with the
// near plane cut on edges, perspective division, clipping against the far
// plane and the four sides, projection to pane pixels, and storage in one of
// the two face lists. Also the depth comparators VIEW_render sorts with.
#ifndef ENGINE_POLYGON_PIPELINE_H
#define ENGINE_POLYGON_PIPELINE_H

#include <cstdint>

#include "engine/fixed.h"
#include "engine/tpl.h"

struct VIEW;
struct ViewFace;
struct ViewVertex;
struct OBJECT;
struct CAMERA;

// Face flags of a ViewFace.
enum : uint32_t {
    FACE_OUTLINE = 0x0001,
    FACE_FLAT = 0x0004,
    FACE_TEXTURED = 0x0008,
    FACE_PERSPECTIVE = 0x0020,
    FACE_CARRY_UV = 0x0040,
    FACE_CARRY_W = 0x0080,
    FACE_CARRY_SHADE = 0x0100,
    FACE_LIT = 0x0200,
    FACE_CALLBACK = 0x0800,
    FACE_REVERSED = 0x1000,
    FACE_TWO_SIDED = 0x2000,
    FACE_SECOND_LIST = 0x4000,
};

// A face loop holds two vertices per corner at most; clipping adds at most
// one per plane (five planes) to a convex loop. The VIEW keeps this much room
// past its last vertex, so a face being assembled never writes beyond it.
enum { PIPELINE_CLIP_PLANES = 5, PIPELINE_MAX_LOOP = 2 * TPL_MAX_FACE_CORNERS + PIPELINE_CLIP_PLANES };

// AddObjectFaces modes.
enum { FACES_RANGE = 1, FACES_LISTED = 2 };

// mode FACES_RANGE: faces list[0] .. list[0] + count - 1; FACES_LISTED: the
// faces list[0..count-1], each once per frame (the object's face set).
void AddObjectFaces(VIEW* view, OBJECT* object, const int32_t* list, int32_t count, int32_t argument,
                    int32_t mode);
// Set when a face could not be stored for want of face or vertex room; the
// next VIEW_reset clears them.
extern int32_t PipelineFacesShort;
extern int32_t PipelineVerticesShort;

void ViewVertexFromPoint(const VECTOR* p, int32_t shade, int32_t u, int32_t v, ViewVertex* out);
void ClipPolygonToFrustum(ViewFace* face, const CAMERA* camera);
// axis 1 x, 2 y, 3 w; the crossing of the edge from a to b with the plane.
void ClipEdgeAt(int32_t axis, int32_t value, const ViewVertex* a, const ViewVertex* b, ViewVertex* out,
                uint32_t flags);
void ProjectPolygon(ViewFace* face, const CAMERA* camera);
void ReverseWinding(ViewFace* face);
// For qsort over ViewFace records: nearest first, farthest first; equal keys
// keep the order of the vertex arrays, which is the order of emission.
int CompareDepthDescending(const void* a, const void* b);
int CompareDepthAscending(const void* a, const void* b);
// The camera's k and threshold used by ViewVertexFromPoint.
void PipelineSetCamera(const CAMERA* camera);
// Forgets the template vertices transformed and projected so far; VIEW_reset
// calls it for each frame, so that a template freed and another loaded in
// its place is never taken for the old one.
void PipelineForgetVertices();

#endif
