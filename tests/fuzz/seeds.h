// Seed inputs of each fuzz target, made by the generator's writers.
#ifndef TESTS_FUZZ_SEEDS_H
#define TESTS_FUZZ_SEEDS_H

#include <cstdint>
#include <vector>

typedef std::vector<uint8_t> FuzzBytes;

// The seeds of the target named ilbm, pcx, gif, sprite, font or dib.
std::vector<FuzzBytes> FuzzSeeds(const char* target);

#endif
