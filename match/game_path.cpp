/*
 * Opens and reads the game's files by their Windows-style paths. OpenGamePath has HostGamePath
 * make a converted copy, opens that and frees it again; ReadGameFile builds on it to load a whole
 * file into one block, which FreeFileBytes releases. Two helpers stand apart from this: one tests
 * that a name is free of path parts, the other joins a folder and a name.
 */
#include "match/game_path.h"

#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include <dirent.h>
#include <strings.h>
#include <unistd.h>
#endif

#ifndef _WIN32
namespace {
// Folder names on the target are not case-sensitive (".\Masks\" and
// "masks\" are one folder). Where the host path as written does not exist,
// each part that does not exist as written takes the name of an entry of its
// folder that differs only in case; the first part found in neither form and
// everything after it stay as written (a file about to be made).
void FoldHostCase(char* local) {
    if (access(local, F_OK) == 0) return;
    char* part = local;
    while (*part) {
        char* end = strchr(part, '/');
        const char saved = end ? *end : '\0';
        // Cutting the string at the slash makes local name everything up to and including this
        // part, with the earlier parts already corrected.
        if (end) *end = '\0';
        // An empty part, from a leading or doubled slash, counts as found.
        bool found = !*part || access(local, F_OK) == 0;
        if (!found && *part) {
            const char saved0 = *part;
            *part = '\0';
            // With the part's first character zeroed, local names the parent folder. For the first
            // part of a relative path that would be an empty string, hence ".".
            DIR* folder = opendir(part == local ? "." : local);
            *part = saved0;
            if (folder) {
                const size_t length = strlen(part);
                while (const dirent* entry = readdir(folder)) {
                    if (strlen(entry->d_name) == length && strcasecmp(entry->d_name, part) == 0) {
                        // Equal length lets the name be overwritten in place: with a folder
                        // "Masks" on disk, "masks/a.bmp" becomes "Masks/a.bmp", and the next round
                        // looks inside "Masks/".
                        memcpy(part, entry->d_name, length);
                        found = true;
                        break;
                    }
                }
                closedir(folder);
            }
        }
        if (end) *end = saved;
        if (!found || !end) return;
        part = end + 1;
    }
}
}  // namespace
#endif

char* HostGamePath(const char* path) {
    size_t length = strlen(path);
    char* local = static_cast<char*>(malloc(length + 1));
    if (!local) return nullptr;
    // Running up to and including length copies the terminating zero.
    for (size_t i = 0; i <= length; ++i) {
#ifdef _WIN32
        local[i] = path[i];
#else
        local[i] = path[i] == '\\' ? '/' : path[i];
#endif
    }
#ifndef _WIN32
    FoldHostCase(local);
#endif
    return local;
}

FILE* OpenGamePath(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    char* local = HostGamePath(path);
    if (!local) return nullptr;
    FILE* file = fopen(local, mode);
    free(local);
    return file;
}

bool ReadGameFile(const char* path, bool text, FileBytes* out) {
    // Cleared first, so after a failure the record can still be passed to FreeFileBytes.
    out->bytes = nullptr;
    out->size = 0;
    // Binary even for text, so that the end offset equals the number of bytes fread must deliver;
    // line ends are handled below.
    FILE* file = OpenGamePath(path, "rb");
    if (!file) return false;
    bool ok = fseek(file, 0, SEEK_END) == 0;
    long end = ok ? ftell(file) : -1;
    // The upper limit keeps end + 1, the block's size, within 31 bits.
    ok = ok && end >= 0 && end < 0x7FFFFFFF && fseek(file, 0, SEEK_SET) == 0;
    char* bytes = ok ? static_cast<char*>(malloc(static_cast<size_t>(end) + 1)) : nullptr;
    size_t got = 0;
    if (bytes) got = fread(bytes, 1, static_cast<size_t>(end), file);
    fclose(file);
    if (!bytes || got != static_cast<size_t>(end)) {
        free(bytes);
        return false;
    }
    uint32_t size = static_cast<uint32_t>(got);
    // Squeezed in place, as kept never passes i: the four bytes "a\r\nb" become the three "a\nb".
    // A carriage return without a line feed after it stays.
    if (text) {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < size; ++i) {
            if (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n') continue;
            bytes[kept++] = bytes[i];
        }
        size = kept;
    }
    bytes[size] = '\0';
    out->bytes = bytes;
    out->size = size;
    return true;
}

void FreeFileBytes(FileBytes* file) {
    free(file->bytes);
    file->bytes = nullptr;
    file->size = 0;
}

bool IsBareFileName(const char* name, size_t capacity) {
    if (!name || capacity == 0) return false;
    // The terminator is looked for within capacity first, because strpbrk and strstr below would
    // run on past an unterminated name.
    const void* end = memchr(name, '\0', capacity);
    if (!end || name[0] == '\0') return false;
    if (strpbrk(name, "\\/:")) return false;
    // Two dots anywhere fail the name, so "a..b" is refused as well.
    return strstr(name, "..") == nullptr;
}

// No separator is put in between: the folder must bring its own trailing one. The b + 1 bytes
// copied include the terminating zero.
char* JoinGamePath(const char* folder, const char* name) {
    size_t a = strlen(folder);
    size_t b = strlen(name);
    char* path = static_cast<char*>(malloc(a + b + 1));
    if (!path) return nullptr;
    memcpy(path, folder, a);
    memcpy(path + a, name, b + 1);
    return path;
}
