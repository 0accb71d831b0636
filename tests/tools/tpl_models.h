// Small models for the template tests and the template fuzz seeds, built
// with the generator's writer. Free of GoogleTest, so that the fuzz targets,
// which are built without it, can use them too.
#ifndef TESTS_TOOLS_TPL_MODELS_H
#define TESTS_TOOLS_TPL_MODELS_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/sprite_writer.h"
#include "tools/writers/tpl_writer.h"

// A unit quad in the x-y plane facing +z, with one colour material.
inline ModelDescription OneQuad(const std::string& material = "200 40 40.RGB") {
    ModelDescription m;
    m.materials = {material};
    m.vertices = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
    m.faces = {{{{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 0, 1}}, 0}};
    return m;
}

// A closed box of six faces with one material per pair of sides, split
// into two parts (top and the rest).
inline ModelDescription PartedBox() {
    ModelDescription m;
    m.materials = {"10 200 10.RGB", "10 10 200.RGB", "200 200 10.RGB"};
    for (int i = 0; i < 8; ++i) m.vertices.push_back({i & 1 ? 2.0 : -2.0, i & 2 ? 1.0 : -1.0, i & 4 ? 3.0 : -3.0});
    const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int s = 0; s < 6; ++s) {
        ModelFace f{{}, s / 2};
        for (int k = 0; k < 4; ++k) f.loop.push_back({sides[s][k], k == 1 || k == 2 ? 1.0 : 0.0, k >= 2 ? 1.0 : 0.0});
        // Turn every side to face outward whatever order it was listed in.
        ModelPoint n = FaceFrontNormal(m, f);
        ModelPoint c{0, 0, 0};
        for (const ModelCorner& k : f.loop) {
            c.x += m.vertices[k.vertex].x;
            c.y += m.vertices[k.vertex].y;
            c.z += m.vertices[k.vertex].z;
        }
        if (n.x * c.x + n.y * c.y + n.z * c.z < 0) std::reverse(f.loop.begin(), f.loop.end());
        m.faces.push_back(f);
    }
    m.parts = {{3}, {0, 1, 2, 4, 5}};
    return m;
}

// A table of n entries that all share one small sprite record.
inline Bytes SpriteTableOf(uint32_t n) {
    SpriteImage image;
    image.width = image.height = 4;
    image.pixels.assign(16, 7);
    image.transparent = 255;
    std::vector<SpriteEntry> entries(n, SpriteEntry{0, -1});
    return WriteSpriteTable({EncodeSprite(image)}, {}, entries);
}

#endif
