// Writer of ".msk" screen masks: a 320 x 200 picture in palette indices,
// index 0 transparent, coded as the run-length mask that MaskBlitPitch
// draws, behind the file's 32-bit length word.
#ifndef TOOLS_WRITERS_MASK_WRITER_H
#define TOOLS_WRITERS_MASK_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/image_writers.h"

enum { MASK_PICTURE_WIDTH = 320, MASK_PICTURE_HEIGHT = 200 };

// pixels: 320 x 200 palette indices, rows top to bottom. Each row becomes
// opaque runs (c > 0) and skips (c < 0) and ends with a row code (0, -n)
// that skips the row's transparent rest; the total counts every pixel.
Bytes EncodeMask(const std::vector<uint8_t>& pixels);

// A full-screen caption: the text in large block letters (the heads-up
// font's 5 x 7 shapes, scale pixels to a dot), shaded from light at the top
// to dark at the bottom, on a dark band across the middle of the screen;
// the rest transparent. shades: palette indices from light to dark;
// band, edge: the band's fill and its rim.
std::vector<uint8_t> CaptionPicture(const std::string& text, int32_t scale, const std::vector<uint8_t>& shades,
                                    uint8_t band, uint8_t edge);

struct NamedMask {
    std::string path;  // under the data folder, '/' between folders
    Bytes bytes;
};
// The five pictures between periods, "Masks/halftime.msk", "overtime.msk",
// "tie.msk", "won.msk" and "lost.msk": captions in warm letters on a dark
// band, in the colours of the game palette.
std::vector<NamedMask> MakePeriodOverMasks();

#endif
