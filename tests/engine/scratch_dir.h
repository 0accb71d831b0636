// A temporary folder for tests that need files, removed with its contents
// when the fixture goes away.
#ifndef TESTS_ENGINE_SCRATCH_DIR_H
#define TESTS_ENGINE_SCRATCH_DIR_H

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// Creates a folder with a random name under the system's temp directory, reads and writes files
// there as raw bytes, and deletes the whole tree on destruction. Copying is off because two owners
// would each delete the same folder.
class ScratchDir {
public:
    ScratchDir() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("zx_engine_" + std::to_string(random()) + "_" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        // With an error_code, a failed removal, such as a file still held open on Windows, is
        // dropped instead of thrown out of the destructor, which would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::string file = File(name);
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    // Takes a full path as File and Write return it, not a bare name. A file that can't be opened
    // reads as an empty string.
    std::string Read(const std::string& file) const {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path path_;
};

#endif
