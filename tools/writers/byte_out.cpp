/*
 * Appends integers to a byte vector in a fixed byte order, whatever the host's own order, and
 * saves such a vector as a file, making the folders on its path first.
 */
#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

#include "tools/writers/image_writers.h"

void PutLe16(Bytes* out, uint32_t v)
{
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}
void PutLe32(Bytes* out, uint32_t v)
{
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}
void PutBe16(Bytes* out, uint32_t v)
{
    out->push_back(uint8_t(v >> 8));
    out->push_back(uint8_t(v));
}
void PutBe32(Bytes* out, uint32_t v)
{
    PutBe16(out, v >> 16);
    PutBe16(out, v & 0xFFFF);
}
// Overwrites four bytes in place without growing the vector, so at + 4 must not exceed its size.
void SetLe32(Bytes* out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) (*out)[at + i] = uint8_t(v >> (8 * i));
}

static bool MakeFolder(const std::string& path)
{
#ifdef _WIN32
    int r = mkdir(path.c_str());
#else
    int r = mkdir(path.c_str(), 0777);
#endif
    if (r == 0 || errno == EEXIST) return true;
    struct stat st;  // a drive or a root answers oddly but exists
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFDIR);
}

bool WriteFileBytes(const char* path, const Bytes& bytes)
{
    std::string p(path);
    // Makes each parent in turn, outermost first: "a/b/c.bin" makes "a", then "a/b". Starting at 1
    // skips a leading slash, which would give an empty name.
    for (size_t i = 1; i < p.size(); ++i)
        if (p[i] == '/' || p[i] == '\\')
            if (!MakeFolder(p.substr(0, i))) return false;
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}
