// The game's first models: skates (red and blue) with their shadow, the
// camera-facing ball with its sprite table and shadow, the two goal shapes
// and their posts, the field floor with its octree and the field lines, the
// bullet and the four camera-facing impact effects, with the sprite tables
// and textures they name.
#ifndef TOOLS_WRITERS_MODELS_H
#define TOOLS_WRITERS_MODELS_H

#include <string>
#include <vector>

#include "tools/writers/image_writers.h"

// One file of the model set: its path under the data folder ('/' between
// folders on disk) and its bytes.
struct ModelFile {
    std::string path;
    Bytes bytes;
};

// The template names the game opens, folder "template\" included.
extern const char* const ModelTemplateNames[];
extern const unsigned ModelTemplateCount;

// Every template, octree, sprite table and texture of the set; empty with
// *error when one of them fails the loader's checks.
std::vector<ModelFile> MakeModelFiles(std::string* error);

// Writes the set under outDir; false with a line on stderr on failure.
bool WriteModels(const std::string& outDir);

#endif
