// Writer of ".msk" screen masks: a 320 x 200 picture of palette indices with
// clear pixels, coded as the run-length body MaskBlitPitch draws (opaque
// runs, skips, row ends) behind the file's 32-bit length. Serves every
// mask of the data set: the cockpit frames and warning lights, and the
// pictures shown over the screen between periods.
#ifndef TOOLS_WRITERS_MASK_WRITER_H
#define TOOLS_WRITERS_MASK_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/image_writers.h"

enum { MASK_PICTURE_WIDTH = 320, MASK_PICTURE_HEIGHT = 200 };

const int16_t MASK_CLEAR = -1;  // the screen shows through

struct MaskPicture {
    std::vector<int16_t> pixels;  // 320 x 200, a palette index or MASK_CLEAR
    MaskPicture() : pixels(320 * 200, MASK_CLEAR) {}
    int16_t& At(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)]; }
    // Sets pixels inside the screen only.
    void Put(int32_t x, int32_t y, int16_t value) {
        if (x >= 0 && x < 320 && y >= 0 && y < 200) At(x, y) = value;
    }
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t value) {
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) Put(x, y, value);
    }
};

// The run-length body: the pixel total, then per row opaque runs and skips,
// ending with a row end that skips the row's clear tail.
Bytes EncodeScreenMask(const MaskPicture& picture);
// The file: the body's length as a 32-bit word, then the body.
Bytes ScreenMaskFile(const MaskPicture& picture);

struct MaskFileEntry {
    std::string path;  // under the data folder, '/' between folders
    Bytes bytes;
};
// "masks/cockpit.msk", "masks/cockpit2.msk", "masks/light1.msk" to
// "masks/light8.msk" in the colours of the game palette.
std::vector<MaskFileEntry> MakeCockpitMasks(const uint16_t colours[256]);

// pixels: 320 x 200 palette indices, rows top to bottom, index 0 clear:
// the file as ScreenMaskFile codes it.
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
// The five pictures between periods, "masks/halftime.msk", "overtime.msk",
// "tie.msk", "won.msk" and "lost.msk": captions in warm letters on a dark
// band, in the colours of the game palette.
std::vector<NamedMask> MakePeriodOverMasks();

#endif
