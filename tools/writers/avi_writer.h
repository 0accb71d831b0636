// Writer of uncompressed AVI files: one video stream of 8-bit frames with a
// palette (BI_RGB), "00db" chunks and an "idx1" index of key frames; no
// sound stream, so playing it never waits on a sound device.
#ifndef TOOLS_WRITERS_AVI_WRITER_H
#define TOOLS_WRITERS_AVI_WRITER_H

#include <cstdint>
#include <vector>

#include "tools/writers/image_writers.h"

// Frames all of the first frame's size; the palette is the first frame's
// rgb table.
Bytes WriteAvi(const std::vector<Picture>& frames, uint32_t framesPerSecond);

#endif
