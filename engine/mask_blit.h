// Run-length coded screen masks copied onto the locked screen: the overlays
// of the frame code and the game camera. A mask is 320 pixels wide; its body
// is a 32-bit total of pixels followed by codes (all signed 32-bit
// little-endian):
//   c > 0          c opaque bytes follow;
//   c = 0, n > 0   n keyed bytes follow, 0 leaving the screen pixel alone;
//   c = 0, n <= 0  skip -n pixels, then go to the next screen row;
//   c < 0          skip -c pixels.
// Each code's pixel count comes off the total.
#ifndef ENGINE_MASK_BLIT_H
#define ENGINE_MASK_BLIT_H

#include <cstdint>

enum {
    MASK_BLIT_DONE = 0,
    MASK_BLIT_OPAQUE_OVERRUN = 1,
    MASK_BLIT_KEYED_OVERRUN = 2,
    MASK_BLIT_ROW_OVERRUN = 4,
    MASK_BLIT_SKIP_OVERRUN = 5,
    MASK_BLIT_SHORT = 6,    // the data ended before the total was used up
    MASK_BLIT_REFUSED = 7,  // more than a screen of pixels or of rows
    MASK_WIDTH = 320,
    MASK_HEIGHT = 200,
};

// Copies the mask at dest; pitchAdd is the surface's row pitch minus 320.
// Reads no byte at or past mask + length.
int32_t MaskBlitPitch(uint8_t* dest, const uint8_t* mask, uint32_t length, int32_t pitchAdd);

#endif
