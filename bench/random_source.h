// A small, fully specified pseudo-random generator (xoshiro256** seeded by
// splitmix64), so that a seed gives the same package tree on every compiler
// and standard library; std::*_distribution would not.
#pragma once

#include <cstdint>

namespace bench {

class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed) {
        for (auto& word : state_) word = SplitMix(seed);
    }

    std::uint64_t Next() {
        const std::uint64_t result = Rotate(state_[1] * 5, 7) * 9;
        const std::uint64_t shifted = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= shifted;
        state_[3] = Rotate(state_[3], 45);
        return result;
    }

    // A number in [0, bound); bound must not be 0. The slight bias of the
    // modulo does not matter for test data.
    std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>((Next() >> 32) % bound); }

    // True with probability percent / 100.
    bool Chance(std::uint32_t percent) { return Below(100) < percent; }

    // A seed for an independent stream derived from this one and a label.
    static std::uint64_t Derive(std::uint64_t seed, std::uint64_t label) {
        std::uint64_t mixed = seed ^ (label * 0x9E3779B97F4A7C15ULL);
        return SplitMix(mixed);
    }

private:
    static std::uint64_t Rotate(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

    static std::uint64_t SplitMix(std::uint64_t& value) {
        std::uint64_t z = (value += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    std::uint64_t state_[4];
};

}  // namespace bench
