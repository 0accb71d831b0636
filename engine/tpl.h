// TPL: a pre-built model template, one ".tpl" file read whole and used in
// place. The header's offsets are turned into pointers at load, so that the
// renderer walks the tables directly. Templates are cached per PSPACE by file
// name and reference counted; a template may carry an octree file.
#ifndef ENGINE_TPL_H
#define ENGINE_TPL_H

#include <cstddef>
#include <cstdint>

#include "engine/fixed.h"

struct PSPACE;
struct MATERIAL;

// The first four bytes of a template: "0.9B".
const uint32_t TPL_VERSION = 0x42392E30u;

enum {
    TPL_HEADER_BYTES = 332,
    TPL_NAME_BYTES = 128,
    TPL_OCTREE_NAME_BYTES = 16,
    TPL_MATERIAL_NAME_BYTES = 96,
    TPL_MATERIAL_RECORD_BYTES = 100,
    TPL_VIEWS_PER_FRAME = 226,  // pre-rendered views of a camera-facing frame
};

// Upper bounds on the counts the renderer walks; a file beyond them is
// refused at load. A face's corners stay few enough that the clipper's
// buffers hold its loop with every vertex clipping can add.
enum {
    TPL_MAX_MATERIALS = 256,
    TPL_MAX_VERTICES = 65536,
    TPL_MAX_EDGES = 131072,
    TPL_MAX_CORNERS = 262144,
    TPL_MAX_FACES = 4096,
    TPL_MAX_FACE_CORNERS = 32,
    TPL_MAX_NORMALS = 65536,
    TPL_MAX_PARTS = 1024,
};

struct TplMaterial {
    char name[TPL_MATERIAL_NAME_BYTES];
    MATERIAL* material;  // filled by the loader
};

// The 332-byte header. Words marked "not read" are carried as stored; the
// words at 148 and 156 hold the vertex and edge counts, which the loader
// checks indices against.
struct TPL {
    int32_t references;        // 0: "0.9B" in the file, the reference count once loaded
    PSPACE* owner;             // 4
    char name[TPL_NAME_BYTES]; // 8: the file name given to TPL_load
    int32_t cameraFacing;      // 136: 1 = one four-corner face drawn as a sprite
    int32_t materialCount;     // 140
    TplMaterial* materials;    // 144
    int32_t vertexCount;       // 148
    VECTOR* vertices;          // 152
    int32_t edgeCount;         // 156
    int32_t* edgeFirst;        // 160: per edge, its first vertex
    int32_t* edgeSecond;       // 164
    int32_t cornerCount;       // 168: a corner is one use of an edge by a face
    int32_t* cornerEdge;       // 172
    int32_t* cornerReversed;   // 176: non-zero = walked second vertex to first
    int32_t* cornerU1;         // 180: u at the edge's first vertex (texture widths)
    int32_t* cornerV1;         // 184
    int32_t* cornerU2;         // 188: u at the edge's second vertex
    int32_t* cornerV2;         // 192
    int32_t faceCount;         // 196
    int32_t* faceFirstCorner;  // 200: a face's corners are consecutive
    int32_t* faceCornerCount;  // 204
    int32_t* faceNormal;       // 208
    int32_t* facePlane;        // 212: front when normal . eye + d >= 0
    int32_t* faceMaterial;     // 216
    uint32_t word220;          // 220: not read
    void* table224;            // 224: relocated, not read
    void* table228;            // 228: relocated, not read
    int32_t normalCount;       // 232
    int32_t* normalX;          // 236
    int32_t* normalY;          // 240
    int32_t* normalZ;          // 244
    uint32_t words248[6];      // 248: not read
    VECTOR sphereCentre;       // 272
    int32_t sphereRadius;      // 284
    char octreeName[TPL_OCTREE_NAME_BYTES];  // 288: empty = no octree
    uint8_t* octree;           // 304: the relocated octree image, or null
    uint32_t word308;          // 308: not read
    int32_t partRadius;        // 312: one radius for every part
    int32_t partCount;         // 316: fewer than 2 = culled as a whole
    VECTOR* partCentres;       // 320
    int32_t* partEntry;        // 324: per part, its entry in the face lists
    int32_t* partFaceLists;    // 328: at an entry, a count and that many faces
};

// Byte offsets of the header fields, for code that reads the file image.
enum {
    TPL_AT_CAMERA_FACING = 136,
    TPL_AT_MATERIAL_COUNT = 140,
    TPL_AT_MATERIALS = 144,
    TPL_AT_VERTEX_COUNT = 148,
    TPL_AT_VERTICES = 152,
    TPL_AT_EDGE_COUNT = 156,
    TPL_AT_EDGE_FIRST = 160,
    TPL_AT_EDGE_SECOND = 164,
    TPL_AT_CORNER_COUNT = 168,
    TPL_AT_CORNER_EDGE = 172,
    TPL_AT_CORNER_REVERSED = 176,
    TPL_AT_CORNER_U1 = 180,
    TPL_AT_CORNER_V1 = 184,
    TPL_AT_CORNER_U2 = 188,
    TPL_AT_CORNER_V2 = 192,
    TPL_AT_FACE_COUNT = 196,
    TPL_AT_FACE_FIRST = 200,
    TPL_AT_FACE_CORNERS = 204,
    TPL_AT_FACE_NORMAL = 208,
    TPL_AT_FACE_PLANE = 212,
    TPL_AT_FACE_MATERIAL = 216,
    TPL_AT_TABLE224 = 224,
    TPL_AT_TABLE228 = 228,
    TPL_AT_NORMAL_COUNT = 232,
    TPL_AT_NORMAL_X = 236,
    TPL_AT_NORMAL_Y = 240,
    TPL_AT_NORMAL_Z = 244,
    TPL_AT_SPHERE = 272,
    TPL_AT_SPHERE_RADIUS = 284,
    TPL_AT_OCTREE_NAME = 288,
    TPL_AT_OCTREE = 304,
    TPL_AT_PART_RADIUS = 312,
    TPL_AT_PART_COUNT = 316,
    TPL_AT_PART_CENTRES = 320,
    TPL_AT_PART_ENTRY = 324,
    TPL_AT_PART_LISTS = 328,
};

// The 23 offset fields that the loader relocates.
inline constexpr uint32_t TplOffsetFields[23] = {
    TPL_AT_MATERIALS,    TPL_AT_VERTICES,        TPL_AT_EDGE_FIRST,    TPL_AT_EDGE_SECOND,
    TPL_AT_CORNER_EDGE,  TPL_AT_CORNER_REVERSED, TPL_AT_CORNER_U1,     TPL_AT_CORNER_V1,
    TPL_AT_CORNER_U2,    TPL_AT_CORNER_V2,       TPL_AT_FACE_FIRST,    TPL_AT_FACE_CORNERS,
    TPL_AT_FACE_NORMAL,  TPL_AT_FACE_PLANE,      TPL_AT_FACE_MATERIAL, TPL_AT_TABLE224,
    TPL_AT_TABLE228,     TPL_AT_NORMAL_X,        TPL_AT_NORMAL_Y,      TPL_AT_NORMAL_Z,
    TPL_AT_PART_CENTRES, TPL_AT_PART_ENTRY,      TPL_AT_PART_LISTS,
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(TplMaterial) == TPL_MATERIAL_RECORD_BYTES, "material record is 100 bytes");
static_assert(offsetof(TPL, cameraFacing) == TPL_AT_CAMERA_FACING, "TPL 136");
static_assert(offsetof(TPL, materials) == TPL_AT_MATERIALS, "TPL 144");
static_assert(offsetof(TPL, cornerCount) == TPL_AT_CORNER_COUNT, "TPL 168");
static_assert(offsetof(TPL, faceCount) == TPL_AT_FACE_COUNT, "TPL 196");
static_assert(offsetof(TPL, table224) == TPL_AT_TABLE224, "TPL 224");
static_assert(offsetof(TPL, normalCount) == TPL_AT_NORMAL_COUNT, "TPL 232");
static_assert(offsetof(TPL, sphereCentre) == TPL_AT_SPHERE, "TPL 272");
static_assert(offsetof(TPL, octreeName) == TPL_AT_OCTREE_NAME, "TPL 288");
static_assert(offsetof(TPL, octree) == TPL_AT_OCTREE, "TPL 304");
static_assert(offsetof(TPL, partCount) == TPL_AT_PART_COUNT, "TPL 316");
static_assert(offsetof(TPL, partFaceLists) == TPL_AT_PART_LISTS, "TPL 328");
static_assert(sizeof(TPL) == TPL_HEADER_BYTES, "TPL header is 332 bytes");
#endif

// The cached template of that name, or the file loaded, checked, relocated,
// with its octree and materials. Null with the PSPACE error text on failure;
// a failure frees everything the call made. Loading adds no reference.
TPL* TPL_load(PSPACE* pspace, const char* fileName);
// Loads every material by name; 0 (with the earlier ones released) on the
// first failure or when there are none, else the material count.
int32_t TPL_load_materials(TPL* tpl);
// 1 when the template's name equals the given one without regard to case.
int32_t TPL_compare_name(TPL* tpl, const char* name);
// One reference fewer; 1 when that destroyed the template.
int32_t TPL_release(TPL* tpl);
void TPL_destroy(TPL* tpl);

#endif
