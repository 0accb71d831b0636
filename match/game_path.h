// The game names its files with Windows paths (".\Fields\name"). On the
// target these go to the C library as they stand; a host build turns the
// backslashes into slashes and, where a path as written is absent, finds its
// folders and file by name regardless of case, as the target does, so that
// the same names work in its tests.
#ifndef MATCH_GAME_PATH_H
#define MATCH_GAME_PATH_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A malloc'd copy of a game path in the form the C library of this build
// opens (slashes for backslashes off the target); null when out of memory.
char* HostGamePath(const char* path);

// Null when the path is null or the file cannot be opened.
FILE* OpenGamePath(const char* path, const char* mode);

// A whole file read into a block with a terminating zero after its bytes.
struct FileBytes {
    char* bytes;    // malloc'd, size + 1 bytes; null when empty-handed
    uint32_t size;
};

// Reads the file whole and closes it. Text mode drops each carriage return
// that stands before a line feed, as the target's text mode does. False when
// the file cannot be opened or read, or memory runs out.
bool ReadGameFile(const char* path, bool text, FileBytes* out);
void FreeFileBytes(FileBytes* file);

// True for a bare file name: not empty, terminated within capacity bytes,
// and holding no path separator, drive colon or "..".
bool IsBareFileName(const char* name, size_t capacity);

// A newly malloc'd concatenation of folder and name, or null.
char* JoinGamePath(const char* folder, const char* name);

#endif
