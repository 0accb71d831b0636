// Writer of run-length sprite tables (".SHP").
#ifndef TOOLS_WRITERS_SPRITE_WRITER_H
#define TOOLS_WRITERS_SPRITE_WRITER_H

#include <cstdint>
#include <vector>

#include "tools/writers/image_writers.h"

// A picture to encode: pixels equal to `transparent` are left out, and the
// frame is measured from (originX, originY).
struct SpriteImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
    uint8_t transparent = 0;
    int32_t originX = 0;
    int32_t originY = 0;
};

struct SpriteColour {
    uint8_t index, red, green, blue;
};

// Which record and colour list (-1 for none) a table entry uses; entries
// may share both.
struct SpriteEntry {
    int32_t record;
    int32_t colours;
};

// One sprite record: the frame is the bounding box of the opaque pixels
// (an image without any gives an empty sprite, x1 < x0, and no rows); rows
// use fills for three or more equal pixels, copies otherwise, skips for
// transparent gaps, and drop trailing transparent pixels.
Bytes EncodeSprite(const SpriteImage& image);

// The table: header, entries, then the records and colour lists in order.
Bytes WriteSpriteTable(const std::vector<Bytes>& records,
                       const std::vector<std::vector<SpriteColour>>& colourLists,
                       const std::vector<SpriteEntry>& entries);

#endif
