// Runs one fuzz target (LLVMFuzzerTestOneInput) without libFuzzer: first
// every seed of the target and every file of the folders named on the
// command line, then a bounded number of deterministic mutations of them.
//
//   fuzz_<name> [runs] [corpus folder...]
//
// runs (default 20000, about a second each under ASan) can also come from ZX_FUZZ_RUNS; ZX_FUZZ_SEED changes
// the mutation sequence. The same runs and seed always test the same inputs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/fuzz/seeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

struct Random {
    uint64_t s;
    uint32_t Next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return uint32_t(s >> 16);
    }
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
};

// One to four edits: bit flips, interesting bytes and words, inserted,
// removed and repeated stretches, and cuts.
void Mutate(FuzzBytes* b, Random* r)
{
    static const uint32_t interesting[] = {0, 1, 0x7F, 0x80, 0xFF, 0x100, 0x300, 0x7FFF, 0x8000, 0xFFFF,
                                           0x10000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
    int edits = 1 + int(r->Below(4));
    for (int e = 0; e < edits; ++e) {
        size_t n = b->size();
        switch (r->Below(7)) {
        case 0:
            if (n) (*b)[r->Below(uint32_t(n))] ^= uint8_t(1u << r->Below(8));
            break;
        case 1:
            if (n) (*b)[r->Below(uint32_t(n))] = uint8_t(r->Next());
            break;
        case 2:
            if (n >= 4) {
                size_t at = r->Below(uint32_t(n - 3));
                uint32_t v = interesting[r->Below(sizeof interesting / sizeof interesting[0])];
                bool big = r->Below(2);
                for (int i = 0; i < 4; ++i) (*b)[at + i] = uint8_t(v >> (8 * (big ? 3 - i : i)));
            }
            break;
        case 3:
            b->insert(b->begin() + r->Below(uint32_t(n + 1)), 1 + r->Below(8), uint8_t(r->Next()));
            break;
        case 4:
            if (n) {
                size_t at = r->Below(uint32_t(n)), len = 1 + r->Below(uint32_t(n - at < 64 ? n - at : 64));
                b->erase(b->begin() + at, b->begin() + at + len);
            }
            break;
        case 5:
            if (n) {
                size_t at = r->Below(uint32_t(n)), len = 1 + r->Below(uint32_t(n - at < 32 ? n - at : 32));
                FuzzBytes piece(b->begin() + at, b->begin() + at + len);
                b->insert(b->begin() + r->Below(uint32_t(n + 1)), piece.begin(), piece.end());
            }
            break;
        default:
            b->resize(r->Below(uint32_t(n + 1)));
            break;
        }
    }
}

long EnvNumber(const char* name, long fallback)
{
    const char* v = getenv(name);
    return v && *v ? strtol(v, nullptr, 10) : fallback;
}

}  // namespace

int main(int argc, char** argv)
{
    long runs = EnvNumber("ZX_FUZZ_RUNS", 20000);
    int first = 1;
    if (argc > 1 && argv[1][0] >= '0' && argv[1][0] <= '9') {
        runs = strtol(argv[1], nullptr, 10);
        first = 2;
    }
    std::vector<FuzzBytes> corpus = FuzzSeeds(ZX_FUZZ_TARGET);
    for (int i = first; i < argc; ++i) {
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(argv[i], ec))
            if (entry.is_regular_file()) files.push_back(entry.path());
        if (ec) {
            fprintf(stderr, "fuzz_%s: cannot read the folder %s\n", ZX_FUZZ_TARGET, argv[i]);
            return 2;
        }
        // Sorted, so that the same folder gives the same mutations anywhere.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    if (corpus.empty()) {
        fprintf(stderr, "fuzz_%s: no seeds\n", ZX_FUZZ_TARGET);
        return 2;
    }
    for (const FuzzBytes& b : corpus) LLVMFuzzerTestOneInput(b.data(), b.size());
    Random r{0x9E3779B97F4A7C15ull ^ uint64_t(EnvNumber("ZX_FUZZ_SEED", 1))};
    for (long i = 0; i < runs; ++i) {
        FuzzBytes b = corpus[r.Below(uint32_t(corpus.size()))];
        Mutate(&b, &r);
        LLVMFuzzerTestOneInput(b.data(), b.size());
    }
    printf("fuzz_%s: %zu seeds and %ld mutations passed\n", ZX_FUZZ_TARGET, corpus.size(), runs);
    return 0;
}
