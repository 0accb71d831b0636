// The error word shared by the list and game-object functions. It keeps the
// first failure: a writer stores its code only while the word holds 0.
#ifndef ENGINE_ERROR_WORD_H
#define ENGINE_ERROR_WORD_H

#include <cstdint>

enum {
    ERROR_WORD_DESTROY_REFUSED = -2,
    ERROR_WORD_NO_MEMORY = -4,
    ERROR_WORD_NOT_FOUND = -6,
};

extern int32_t GlobalErrorWord;

// Stores code unless an earlier failure is already held.
inline void RecordError(int32_t code) {
    if (GlobalErrorWord == 0) GlobalErrorWord = code;
}

#endif
