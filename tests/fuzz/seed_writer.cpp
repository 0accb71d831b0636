// Writes the seeds of one fuzz target into a folder, one file each
// (seed-00, seed-01, ...), as the starting corpus of a libFuzzer run.
//
//   fuzz_<name>_seeds FOLDER
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/fuzz/seeds.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_%s_seeds FOLDER\n", ZX_FUZZ_TARGET);
        return 2;
    }
    std::vector<FuzzBytes> seeds = FuzzSeeds(ZX_FUZZ_TARGET);
    if (seeds.empty()) {
        fprintf(stderr, "fuzz_%s_seeds: the target has no seeds\n", ZX_FUZZ_TARGET);
        return 2;
    }
    for (size_t i = 0; i < seeds.size(); ++i) {
        char name[32];
        snprintf(name, sizeof name, "/seed-%02zu", i);
        std::string path = std::string(argv[1]) + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(seeds[i].data()), std::streamsize(seeds[i].size()));
        out.close();
        if (!out) {
            fprintf(stderr, "fuzz_%s_seeds: cannot write %s\n", ZX_FUZZ_TARGET, path.c_str());
            return 1;
        }
    }
    printf("fuzz_%s_seeds: %zu seeds in %s\n", ZX_FUZZ_TARGET, seeds.size(), argv[1]);
    return 0;
}
