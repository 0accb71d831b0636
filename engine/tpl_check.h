// The structural check of a ".tpl" file image, made before any offset is
// relocated: every table lies inside the file, every index is below its
// count, names end inside their fields and counts stay within the bounds
// the renderer can walk. The data generator runs the same check on what it
// writes.
#ifndef ENGINE_TPL_CHECK_H
#define ENGINE_TPL_CHECK_H

#include <cstdint>

// Null when the image is sound, else a short text saying what is wrong.
// The version word is not looked at here.
const char* TPL_check_image(const uint8_t* image, uint32_t size);

#endif
