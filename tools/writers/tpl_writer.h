// Writer of ".tpl" templates and octree files from a model described in
// code: vertices, faces as convex loops with per-corner texture coordinates,
// materials by name, optional parts. Edges, corners, normals, plane
// constants, the bounding sphere and part centres are worked out here, and
// every image is put through the loader's own check before it is returned.
#ifndef TOOLS_WRITERS_TPL_WRITER_H
#define TOOLS_WRITERS_TPL_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/image_writers.h"

// Model units are plain numbers; the writer turns them into 16.16.
struct ModelPoint {
    double x, y, z;
};

// One corner of a face loop: the vertex and its texture coordinates, u in
// texture widths and v in texture heights.
struct ModelCorner {
    int32_t vertex;
    double u, v;
};

// A convex loop, clockwise on screen when seen from its front.
struct ModelFace {
    std::vector<ModelCorner> loop;
    int32_t material;
};

struct ModelDescription {
    std::vector<std::string> materials;
    std::vector<ModelPoint> vertices;
    std::vector<ModelFace> faces;
    bool cameraFacing = false;           // one four-corner face drawn as a sprite
    std::string octreeName;              // written into the header; empty for none
    std::vector<std::vector<int32_t>> parts;  // face lists; fewer than 2 = no parts
};

// The front normal of a loop as the writer computes it (unit length).
ModelPoint FaceFrontNormal(const ModelDescription& model, const ModelFace& face);

// The file image, or empty with *error saying why the model is unsound.
Bytes BuildTpl(const ModelDescription& model, std::string* error);

// An octree over the faces' bounding boxes, split to the given depth: a
// cell holding faces becomes an interior node while depth remains, else a
// leaf that points at a face list (count, then face indices). Empty with
// *error when the result fails the loader's walk.
Bytes BuildOctree(const ModelDescription& model, int depth, std::string* error);

#endif
