// Whole-file loading through the C runtime's low-level file calls.
#ifndef ENGINE_FILELOAD_H
#define ENGINE_FILELOAD_H

#include <cstdint>

enum {
    FILE_OK = 0,
    FILE_NO_MEMORY = 2,
    FILE_CANNOT_OPEN = 3,
    FILE_READ_FAILED = 5,  // size unreadable, short read, or no room in the buffer
};

// Size in bytes, or -1 (error 3: cannot open, 5: length unreadable).
int32_t FILE_size(const char* name);

// Reads the whole file. buffer null: allocates exactly the size with malloc
// (the caller frees it with free) and capacity is ignored. Otherwise the file
// must fit in capacity bytes, else error 5 and nothing is written. Returns
// the buffer, or null with FILE_error() telling why.
void* FILE_load(const char* name, void* buffer, uint32_t capacity);

// Outcome of the last FILE_size or FILE_load.
int32_t FILE_error();

#endif
