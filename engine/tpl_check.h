// The structural check of a ".tpl" file image, made before any offset is
// relocated: every table lies inside the file, every index is below its
// count, names end inside their fields and counts stay within the bounds
// the renderer can walk. The data generator runs the same check on what it
// writes, so it lives here whole, needing nothing but the header layout.
#ifndef ENGINE_TPL_CHECK_H
#define ENGINE_TPL_CHECK_H

#include <cstdint>
#include <cstring>

#include "engine/byte_read.h"
#include "engine/tpl.h"

namespace tpl_check {

struct Image {
    const uint8_t* bytes;
    uint32_t size;

    uint32_t Word(uint32_t at) const { return ReadLe32(bytes + at); }
    int32_t Signed(uint32_t at) const { return static_cast<int32_t>(Word(at)); }

    // True when count elements of elementBytes each, starting at the offset
    // held in the header word at field, lie inside the file; every table is
    // word-aligned. A table that holds anything lies past the header, which
    // the loader rewrites (offsets relocated, owner and name set) after
    // this check.
    bool TableFits(uint32_t field, uint32_t count, uint32_t elementBytes) const {
        uint32_t offset = Word(field);
        if (offset > size || (offset & 3u) != 0) return false;
        uint64_t bytes = static_cast<uint64_t>(count) * elementBytes;
        if (bytes > 0 && offset < TPL_HEADER_BYTES) return false;
        return bytes <= size - offset;
    }

    // True when the table at field (count elements of elementBytes) shares
    // a byte with the stretch [from, to).
    bool Meets(uint32_t field, uint32_t count, uint32_t elementBytes, uint64_t from, uint64_t to) const {
        uint64_t start = Word(field), end = start + static_cast<uint64_t>(count) * elementBytes;
        return start < end && from < to && start < to && from < end;
    }

    // Element i of the word table whose offset is held at field.
    int32_t Element(uint32_t field, uint32_t i) const {
        return static_cast<int32_t>(ReadLe32(bytes + Word(field) + 4u * i));
    }

    bool Terminated(uint32_t at, uint32_t bytesInField) const {
        return memchr(bytes + at, 0, bytesInField) != nullptr;
    }
};

// A count read from the header, refused when negative or above its bound.
inline bool CountOk(int32_t count, int32_t bound) { return count >= 0 && count <= bound; }

inline const char* CheckCounts(const Image& im) {
    if (!im.Terminated(8, TPL_NAME_BYTES)) return "name not terminated";
    if (!im.Terminated(TPL_AT_OCTREE_NAME, TPL_OCTREE_NAME_BYTES)) return "octree name not terminated";
    int32_t facing = im.Signed(TPL_AT_CAMERA_FACING);
    if (facing != 0 && facing != 1) return "bad camera-facing flag";
    if (!CountOk(im.Signed(TPL_AT_MATERIAL_COUNT), TPL_MAX_MATERIALS)) return "bad material count";
    if (!CountOk(im.Signed(TPL_AT_VERTEX_COUNT), TPL_MAX_VERTICES)) return "bad vertex count";
    if (!CountOk(im.Signed(TPL_AT_EDGE_COUNT), TPL_MAX_EDGES)) return "bad edge count";
    if (!CountOk(im.Signed(TPL_AT_CORNER_COUNT), TPL_MAX_CORNERS)) return "bad corner count";
    if (!CountOk(im.Signed(TPL_AT_FACE_COUNT), TPL_MAX_FACES)) return "bad face count";
    if (!CountOk(im.Signed(TPL_AT_NORMAL_COUNT), TPL_MAX_NORMALS)) return "bad normal count";
    if (!CountOk(im.Signed(TPL_AT_PART_COUNT), TPL_MAX_PARTS)) return "bad part count";
    return nullptr;
}

inline const char* CheckTables(const Image& im) {
    for (uint32_t field : TplOffsetFields) {
        if (im.Word(field) > im.size) return "offset past the end";
    }
    uint32_t materials = im.Word(TPL_AT_MATERIAL_COUNT);
    uint32_t vertices = im.Word(TPL_AT_VERTEX_COUNT);
    uint32_t edges = im.Word(TPL_AT_EDGE_COUNT);
    uint32_t corners = im.Word(TPL_AT_CORNER_COUNT);
    uint32_t faces = im.Word(TPL_AT_FACE_COUNT);
    uint32_t normals = im.Word(TPL_AT_NORMAL_COUNT);
    bool fits = im.TableFits(TPL_AT_MATERIALS, materials, TPL_MATERIAL_RECORD_BYTES) &&
                im.TableFits(TPL_AT_VERTICES, vertices, 12) &&
                im.TableFits(TPL_AT_EDGE_FIRST, edges, 4) &&
                im.TableFits(TPL_AT_EDGE_SECOND, edges, 4);
    for (uint32_t field = TPL_AT_CORNER_EDGE; field <= TPL_AT_CORNER_V2; field += 4) {
        fits = fits && im.TableFits(field, corners, 4);
    }
    for (uint32_t field = TPL_AT_FACE_FIRST; field <= TPL_AT_FACE_MATERIAL; field += 4) {
        fits = fits && im.TableFits(field, faces, 4);
    }
    for (uint32_t field = TPL_AT_NORMAL_X; field <= TPL_AT_NORMAL_Z; field += 4) {
        fits = fits && im.TableFits(field, normals, 4);
    }
    if (!fits) return "table past the end or inside the header";
    // The loader writes each material record's material pointer, so no
    // other table may share bytes with the material records.
    uint64_t from = im.Word(TPL_AT_MATERIALS), to = from + static_cast<uint64_t>(materials) * TPL_MATERIAL_RECORD_BYTES;
    bool meets = im.Meets(TPL_AT_VERTICES, vertices, 12, from, to) ||
                 im.Meets(TPL_AT_EDGE_FIRST, edges, 4, from, to) || im.Meets(TPL_AT_EDGE_SECOND, edges, 4, from, to);
    for (uint32_t field = TPL_AT_CORNER_EDGE; field <= TPL_AT_CORNER_V2; field += 4) {
        meets = meets || im.Meets(field, corners, 4, from, to);
    }
    for (uint32_t field = TPL_AT_FACE_FIRST; field <= TPL_AT_FACE_MATERIAL; field += 4) {
        meets = meets || im.Meets(field, faces, 4, from, to);
    }
    for (uint32_t field = TPL_AT_NORMAL_X; field <= TPL_AT_NORMAL_Z; field += 4) {
        meets = meets || im.Meets(field, normals, 4, from, to);
    }
    return meets ? "table inside the material records" : nullptr;
}

inline const char* CheckIndices(const Image& im) {
    uint32_t materials = im.Word(TPL_AT_MATERIAL_COUNT);
    for (uint32_t i = 0; i < materials; ++i) {
        uint32_t record = im.Word(TPL_AT_MATERIALS) + i * TPL_MATERIAL_RECORD_BYTES;
        if (!im.Terminated(record, TPL_MATERIAL_NAME_BYTES)) return "material name not terminated";
    }
    uint32_t vertices = im.Word(TPL_AT_VERTEX_COUNT);
    uint32_t edges = im.Word(TPL_AT_EDGE_COUNT);
    for (uint32_t e = 0; e < edges; ++e) {
        if (static_cast<uint32_t>(im.Element(TPL_AT_EDGE_FIRST, e)) >= vertices ||
            static_cast<uint32_t>(im.Element(TPL_AT_EDGE_SECOND, e)) >= vertices) {
            return "edge vertex out of range";
        }
    }
    uint32_t corners = im.Word(TPL_AT_CORNER_COUNT);
    for (uint32_t c = 0; c < corners; ++c) {
        if (static_cast<uint32_t>(im.Element(TPL_AT_CORNER_EDGE, c)) >= edges) {
            return "corner edge out of range";
        }
    }
    uint32_t faces = im.Word(TPL_AT_FACE_COUNT);
    uint32_t normals = im.Word(TPL_AT_NORMAL_COUNT);
    for (uint32_t f = 0; f < faces; ++f) {
        uint32_t first = static_cast<uint32_t>(im.Element(TPL_AT_FACE_FIRST, f));
        uint32_t count = static_cast<uint32_t>(im.Element(TPL_AT_FACE_CORNERS, f));
        if (count > TPL_MAX_FACE_CORNERS) return "too many corners in a face";
        if (first > corners || count > corners - first) return "face corners out of range";
        if (static_cast<uint32_t>(im.Element(TPL_AT_FACE_NORMAL, f)) >= normals) {
            return "face normal out of range";
        }
        if (static_cast<uint32_t>(im.Element(TPL_AT_FACE_MATERIAL, f)) >= materials) {
            return "face material out of range";
        }
    }
    return nullptr;
}

// Parts are walked only for templates of two or more; their face lists are
// count-prefixed runs inside the file.
inline const char* CheckParts(const Image& im) {
    uint32_t parts = im.Word(TPL_AT_PART_COUNT);
    if (parts < 2) return nullptr;
    if (!im.TableFits(TPL_AT_PART_CENTRES, parts, 12) || !im.TableFits(TPL_AT_PART_ENTRY, parts, 4) ||
        !im.TableFits(TPL_AT_PART_LISTS, 0, 4)) {
        return "part table past the end or inside the header";
    }
    if (im.Word(TPL_AT_PART_LISTS) < TPL_HEADER_BYTES) return "part face lists inside the header";
    uint64_t from = im.Word(TPL_AT_MATERIALS),
             to = from + static_cast<uint64_t>(im.Word(TPL_AT_MATERIAL_COUNT)) * TPL_MATERIAL_RECORD_BYTES;
    if (im.Meets(TPL_AT_PART_CENTRES, parts, 12, from, to) || im.Meets(TPL_AT_PART_ENTRY, parts, 4, from, to) ||
        im.Meets(TPL_AT_PART_LISTS, (im.size - im.Word(TPL_AT_PART_LISTS)) / 4, 4, from, to)) {
        return "part table inside the material records";
    }
    uint32_t listWords = (im.size - im.Word(TPL_AT_PART_LISTS)) / 4;
    uint32_t faces = im.Word(TPL_AT_FACE_COUNT);
    for (uint32_t p = 0; p < parts; ++p) {
        uint32_t entry = static_cast<uint32_t>(im.Element(TPL_AT_PART_ENTRY, p));
        if (entry >= listWords) return "part entry out of range";
        uint32_t count = static_cast<uint32_t>(im.Element(TPL_AT_PART_LISTS, entry));
        if (count > faces || count > listWords - entry - 1) return "part face list out of range";
        for (uint32_t i = 0; i < count; ++i) {
            if (static_cast<uint32_t>(im.Element(TPL_AT_PART_LISTS, entry + 1 + i)) >= faces) {
                return "part face out of range";
            }
        }
    }
    return nullptr;
}
}  // namespace tpl_check

// Null when the image is sound, else a short text saying what is wrong.
// The version word is not looked at here.
inline const char* TPL_check_image(const uint8_t* image, uint32_t size) {
    using namespace tpl_check;
    if (!image || size < TPL_HEADER_BYTES) return "shorter than its header";
    Image im{image, size};
    const char* why = CheckCounts(im);
    if (!why) why = CheckTables(im);
    if (!why) why = CheckIndices(im);
    if (!why) why = CheckParts(im);
    return why;
}

#endif
