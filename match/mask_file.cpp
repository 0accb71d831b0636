/*
 * Loads a length-prefixed block of mask bytes into a fresh heap buffer. The length word is checked
 * before it sizes the allocation, the file is closed on each path once it has been opened, and the
 * count goes out only after the whole body has arrived, so a null result leaves length at 0.
 */
#include "match/mask_file.h"

#include <cstdio>
#include <cstdlib>

#include "engine/log.h"
#include "match/game_path.h"

uint8_t* LoadMask(const char* path, uint32_t* length) {
    if (length) *length = 0;
    FILE* file = OpenGamePath(path, "rb");
    if (!file) {
        LogMessage("File open failure: LoadMask, %s\n", path ? path : "");
        return nullptr;
    }
    uint8_t word[4];
    if (fread(word, 1, sizeof word, file) != sizeof word) {
        fclose(file);
        return nullptr;
    }
    // Least significant byte first, whatever the host's byte order: 10 27 00 00 (hex) gives 10000.
    const uint32_t n = uint32_t(word[0]) | uint32_t(word[1]) << 8 | uint32_t(word[2]) << 16 |
                       uint32_t(word[3]) << 24;
    if (n < 1 || n > MASK_FILE_MAX_BYTES) {
        fclose(file);
        return nullptr;
    }
    uint8_t* bytes = static_cast<uint8_t*>(malloc(n));
    if (!bytes) {
        LogMessage("Memory allocation problem: LoadMask, %d\n", static_cast<int>(n));
        fclose(file);
        return nullptr;
    }
    // A file shorter than its length word gives no mask: the blit would read
    // bytes that were never there.
    const size_t got = fread(bytes, 1, n, file);
    fclose(file);
    if (got != n) {
        free(bytes);
        return nullptr;
    }
    if (length) *length = n;
    return bytes;
}
