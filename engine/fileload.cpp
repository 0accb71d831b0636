/*
 * Loads a whole file in two passes: one open measures the length by seeking to the end, a second
 * open reads exactly that many bytes into the caller's buffer or a malloc block. Failures leave
 * their code in one static variable, shared by all callers, so it must be read before the next
 * call.
 */
#include "engine/fileload.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#define ZX_OPEN _open
#define ZX_READ _read
#define ZX_CLOSE _close
#define ZX_LSEEK _lseek
#else
#include <unistd.h>
#define ZX_OPEN open
#define ZX_READ read
#define ZX_CLOSE close
#define ZX_LSEEK lseek
#endif

#ifndef O_BINARY
// Where the flag exists it matters: Windows text mode would shrink line endings, and ReadAll would
// then run out of bytes before the measured size.
#define O_BINARY 0
#endif

namespace {
int32_t FileError = FILE_OK;

int OpenForReading(const char* name) {
    return name ? ZX_OPEN(name, O_RDONLY | O_BINARY) : -1;
}

// Reads exactly size bytes, looping over partial reads. False when the file
// ends early or a read fails.
bool ReadAll(int fd, uint8_t* to, uint32_t size) {
    uint32_t done = 0;
    while (done < size) {
        uint32_t chunk = size - done;
        // Capped at 1 GiB so that the returned count fits a signed 32-bit int, as _read returns.
        if (chunk > 0x40000000u) chunk = 0x40000000u;
        auto got = ZX_READ(fd, to + done, chunk);
        // Zero means the file ended early, for instance because it shrank after being measured.
        if (got <= 0) return false;
        done += static_cast<uint32_t>(got);
    }
    return true;
}
}  // namespace

int32_t FILE_size(const char* name) {
    int fd = OpenForReading(name);
    if (fd < 0) {
        FileError = FILE_CANNOT_OPEN;
        return -1;
    }
    auto end = ZX_LSEEK(fd, 0, SEEK_END);
    ZX_CLOSE(fd);
    if (end < 0 || end > INT32_MAX) {
        FileError = FILE_READ_FAILED;
        return -1;
    }
    return static_cast<int32_t>(end);
}

void* FILE_load(const char* name, void* buffer, uint32_t capacity) {
    FileError = FILE_OK;
    int32_t size = FILE_size(name);
    if (size < 0) {
        // As seen here, a size that cannot be found is an open failure.
        FileError = FILE_CANNOT_OPEN;
        return nullptr;
    }
    uint32_t bytes = static_cast<uint32_t>(size);
    if (buffer && bytes > capacity) {
        FileError = FILE_READ_FAILED;
        return nullptr;
    }
    void* own = nullptr;
    if (!buffer) {
        // malloc(0) may return null, so an empty file gets one byte and still loads as a non-null
        // pointer.
        own = malloc(bytes ? bytes : 1);
        if (!own) {
            FileError = FILE_NO_MEMORY;
            return nullptr;
        }
    }
    uint8_t* to = static_cast<uint8_t*>(buffer ? buffer : own);
    int fd = OpenForReading(name);
    if (fd < 0) {
        free(own);
        FileError = FILE_CANNOT_OPEN;
        return nullptr;
    }
    bool ok = ReadAll(fd, to, bytes);
    ZX_CLOSE(fd);
    if (!ok) {
        // With a caller's buffer own is null and this does nothing; that buffer may already be
        // partly overwritten.
        free(own);
        FileError = FILE_READ_FAILED;
        return nullptr;
    }
    return to;
}

int32_t FILE_error() { return FileError; }
