// Writer of uncompressed AVI files: one video stream of BI_RGB frames, 8-bit
// with a palette or 32-bit, "00db" chunks and an "idx1" index of key
// frames; no sound stream, so playing it never waits on a sound device.
#ifndef TOOLS_WRITERS_AVI_WRITER_H
#define TOOLS_WRITERS_AVI_WRITER_H

#include <cstdint>
#include <vector>

#include "tools/writers/image_writers.h"

// Frames all of the first frame's size; the palette (and the colours of
// 32-bit frames) is the first frame's rgb table. bits: 8 or 32.
Bytes WriteAvi(const std::vector<Picture>& frames, uint32_t framesPerSecond, uint16_t bits);

#endif
