#include "engine/fileload.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/engine/scratch_dir.h"

namespace {

std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
    return v;
}

TEST(FileLoadTest, SizeOfFilesAndMissingFile) {
    ScratchDir dir;
    EXPECT_EQ(FILE_size(dir.Write("a.bin", Pattern(1234)).c_str()), 1234);
    EXPECT_EQ(FILE_error(), FILE_OK);  // FILE_size sets the code only on failure
    EXPECT_EQ(FILE_size(dir.Write("empty.bin", {}).c_str()), 0);
    EXPECT_EQ(FILE_size(dir.File("missing.bin").c_str()), -1);
    EXPECT_EQ(FILE_error(), FILE_CANNOT_OPEN);
    EXPECT_EQ(FILE_size(nullptr), -1);
}

TEST(FileLoadTest, LoadsIntoOwnBlockOrCallersBuffer) {
    ScratchDir dir;
    std::vector<uint8_t> data = Pattern(3000);
    std::string name = dir.Write("data.bin", data);

    uint8_t* own = static_cast<uint8_t*>(FILE_load(name.c_str(), nullptr, 0));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(FILE_error(), FILE_OK);
    EXPECT_EQ(memcmp(own, data.data(), data.size()), 0);
    free(own);

    std::vector<uint8_t> buffer(3000, 0);
    EXPECT_EQ(FILE_load(name.c_str(), buffer.data(), 3000), buffer.data());
    EXPECT_EQ(buffer, data);
}

TEST(FileLoadTest, FileBiggerThanTheBufferIsRefusedUntouched) {
    ScratchDir dir;
    std::string name = dir.Write("big.bin", Pattern(101));
    // The buffer is exactly 100 bytes, so any write past it is caught by ASan;
    // the guard byte after it catches a write in the Windows build.
    std::vector<uint8_t> buffer(101, 0xEE);
    EXPECT_EQ(FILE_load(name.c_str(), buffer.data(), 100), nullptr);
    EXPECT_EQ(FILE_error(), FILE_READ_FAILED);
    EXPECT_EQ(buffer, std::vector<uint8_t>(101, 0xEE));
    uint8_t* exact = static_cast<uint8_t*>(malloc(101));
    EXPECT_EQ(FILE_load(name.c_str(), exact, 101), exact);  // a buffer that fits
    free(exact);
}

TEST(FileLoadTest, MissingFileKeepsCallersBuffer) {
    ScratchDir dir;
    uint8_t* buffer = static_cast<uint8_t*>(malloc(16));
    memset(buffer, 0x55, 16);
    EXPECT_EQ(FILE_load(dir.File("missing.bin").c_str(), buffer, 16), nullptr);
    EXPECT_EQ(FILE_error(), FILE_CANNOT_OPEN);
    EXPECT_EQ(buffer[0], 0x55);
    free(buffer);  // still the caller's (ASan reports a double free otherwise)
    EXPECT_EQ(FILE_load(dir.File("missing.bin").c_str(), nullptr, 0), nullptr);
    EXPECT_EQ(FILE_error(), FILE_CANNOT_OPEN);
}

TEST(FileLoadTest, ErrorCodeIsClearedBySuccess) {
    ScratchDir dir;
    FILE_load(dir.File("missing.bin").c_str(), nullptr, 0);
    ASSERT_EQ(FILE_error(), FILE_CANNOT_OPEN);
    std::string name = dir.Write("one.bin", {42});
    uint8_t byte = 0;
    EXPECT_EQ(FILE_load(name.c_str(), &byte, 1), &byte);
    EXPECT_EQ(byte, 42);
    EXPECT_EQ(FILE_error(), FILE_OK);
}

TEST(FileLoadTest, EmptyFileLoads) {
    ScratchDir dir;
    std::string name = dir.Write("empty.bin", {});
    void* own = FILE_load(name.c_str(), nullptr, 0);
    EXPECT_NE(own, nullptr);
    EXPECT_EQ(FILE_error(), FILE_OK);
    free(own);
}

#ifndef _WIN32
// A kernel attribute file reports a page as its size but reads back only its
// short text: the read comes short of the size that FILE_size found.
TEST(FileLoadTest, ShortReadFailsWithCodeFive) {
    const char* name = "/sys/devices/system/cpu/online";
    const int32_t size = FILE_size(name);
    std::ifstream in(name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (size <= 0 || static_cast<int64_t>(text.size()) >= size) {
        GTEST_SKIP() << "no file here whose read comes short of its size";
    }
    // Its own block is freed again (the leak check would report it).
    EXPECT_EQ(FILE_load(name, nullptr, 0), nullptr);
    EXPECT_EQ(FILE_error(), FILE_READ_FAILED);

    uint8_t* buffer = static_cast<uint8_t*>(malloc(static_cast<size_t>(size)));
    EXPECT_EQ(FILE_load(name, buffer, static_cast<uint32_t>(size)), nullptr);
    EXPECT_EQ(FILE_error(), FILE_READ_FAILED);
    free(buffer);  // still the caller's
}
#endif

}  // namespace
