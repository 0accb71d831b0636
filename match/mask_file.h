// Screen masks as files: a 32-bit length, then that many bytes of the
// run-length mask that MaskBlitPitch draws.
#ifndef MATCH_MASK_FILE_H
#define MATCH_MASK_FILE_H

#include <cstdint>

// Longest mask body a file may give.
const uint32_t MASK_FILE_MAX_BYTES = 300000;

// The mask bytes of the file at path (a game path), a new allocation the
// caller frees, with their count in length (when not null). Null when the
// file cannot be opened ("File open failure: LoadMask, %s\n" logged), when
// its length word is 0 or above 300000, when the file ends before the length
// word or the bytes it counts, or when memory runs out ("Memory allocation
// problem: LoadMask, %d\n").
uint8_t* LoadMask(const char* path, uint32_t* length);

#endif
