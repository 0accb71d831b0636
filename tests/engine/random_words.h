// Deterministic test inputs: raw 32-bit words whose magnitudes spread over
// every scale, so that small, typical and extreme values all occur.
#ifndef TESTS_ENGINE_RANDOM_WORDS_H
#define TESTS_ENGINE_RANDOM_WORDS_H

#include <cstdint>
#include <random>

class RandomWords {
public:
    explicit RandomWords(uint32_t seed) : gen_(seed) {}

    // Any 32-bit word, shifted right by a random amount (arithmetic shift).
    int32_t Next() {
        const int32_t word = static_cast<int32_t>(gen_());
        return word >> (gen_() % 32u);
    }

    // Uniform in [lo, hi]; mt19937's raw output is the same everywhere.
    int32_t Between(int32_t lo, int32_t hi) {
        const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
        return static_cast<int32_t>(lo + static_cast<int64_t>(gen_() % span));
    }

private:
    std::mt19937 gen_;
};

#endif
