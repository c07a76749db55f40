// bzip2 streams made directly with libbz2 for the tests of the block-wise
// verification, and a slow bit-by-bit magic search to hold the fast one to.
#pragma once

#include <bzlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "package/bzip2_blocks.h"

namespace bzip2_testing {

using Bytes = std::vector<std::byte>;

// Text-like bytes: compressible, so that a level-1 stream of a few hundred
// kB has several blocks and compressing it is quick.
inline Bytes Words(std::size_t size, std::uint32_t seed) {
    static const char* const kWords[] = {"joint ", "board ", "plane ", "chisel ", "oak ", "walnut ", "glue ",
                                         "dovetail ", "mortise ", "tenon ", "clamp ", "saw ", "rasp ", "bench "};
    Bytes bytes;
    bytes.reserve(size);
    std::uint32_t state = seed * 2654435761u + 7u;
    while (bytes.size() < size) {
        state = state * 1664525u + 1013904223u;
        for (const char* c = kWords[(state >> 16) % 14]; *c != '\0' && bytes.size() < size; ++c) {
            bytes.push_back(static_cast<std::byte>(*c));
        }
        if (((state >> 8) & 0xFFu) == 0) bytes.push_back(static_cast<std::byte>(state >> 24));
    }
    return bytes;
}

// One bzip2 stream of the bytes at the level given (block size in 100 kB).
inline Bytes Bzip2(const Bytes& data, int level) {
    auto size = static_cast<unsigned>(data.size() + data.size() / 50 + 1000);
    Bytes out(size);
    const int result = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                                                const_cast<char*>(reinterpret_cast<const char*>(data.data())),
                                                static_cast<unsigned>(data.size()), level, 0, 0);
    EXPECT_EQ(result, BZ_OK);
    out.resize(size);
    return out;
}

// The decoded bytes of one whole stream, or empty when libbz2 refuses it.
inline std::optional<Bytes> Bunzip2(const Bytes& stream, std::size_t expectedSize) {
    auto size = static_cast<unsigned>(expectedSize + 1);
    Bytes out(size);
    const int result = BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(out.data()), &size,
                                                  const_cast<char*>(reinterpret_cast<const char*>(stream.data())),
                                                  static_cast<unsigned>(stream.size()), 0, 0);
    if (result != BZ_OK) return std::nullopt;
    out.resize(size);
    return out;
}

// Bytes whose bzip2 symbol map spells the magic: the map's first 16 bits say
// which 16-byte ranges of byte values occur, the next 16 bits which bytes of
// the first such range, and so on. Every block then carries the magic 105
// bits after its own (after its CRC, randomised bit and origin pointer).
// No byte repeats its neighbour, so bzip2's run-length step adds no symbol.
inline Bytes SpellingMagic(std::uint64_t magic, std::size_t size, std::uint32_t seed) {
    const auto ranges = static_cast<unsigned>((magic >> 32) & 0xFFFFu);
    const unsigned inner[2] = {static_cast<unsigned>((magic >> 16) & 0xFFFFu), static_cast<unsigned>(magic & 0xFFFFu)};
    Bytes alphabet;
    unsigned used = 0;
    for (unsigned r = 0; r < 16; ++r) {
        if (((ranges >> (15 - r)) & 1u) == 0) continue;
        const unsigned map = used < 2 ? inner[used] : 0x8000u;
        ++used;
        for (unsigned j = 0; j < 16; ++j) {
            if (((map >> (15 - j)) & 1u) != 0) alphabet.push_back(static_cast<std::byte>(16 * r + j));
        }
    }
    Bytes bytes;
    std::uint32_t state = seed;
    std::size_t last = 0;
    while (bytes.size() < size) {
        state = state * 1664525u + 1013904223u;
        const std::size_t pick = (last + 1 + (state >> 8) % (alphabet.size() - 1)) % alphabet.size();
        bytes.push_back(alphabet[pick]);
        last = pick;
    }
    return bytes;
}

struct Magic {
    std::uint64_t bit;
    bool endOfStream;
    bool operator==(const Magic&) const = default;
};

// Every magic after the header up to and including the first end-of-stream
// one, found by reading 48 bits at every bit position.
inline std::vector<Magic> MagicsBitByBit(const Bytes& bytes) {
    std::vector<Magic> found;
    for (std::uint64_t bit = package::kStreamHeaderBits; bit + 48 <= 8 * bytes.size(); ++bit) {
        const auto value = package::ReadBits(bytes, bit, 48);
        if (value == package::kBlockMagic) found.push_back({bit, false});
        if (value == package::kEndOfStreamMagic) {
            found.push_back({bit, true});
            break;
        }
    }
    return found;
}

inline void FlipBit(Bytes& bytes, std::uint64_t bit) {
    bytes.at(static_cast<std::size_t>(bit / 8)) ^= static_cast<std::byte>(0x80u >> (bit % 8));
}

inline Bytes Joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The bytes as a seekable stream that is not the installer's in-memory one,
// as a package file would be.
inline std::istringstream FileLike(const Bytes& bytes) {
    return std::istringstream(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                              std::ios::in | std::ios::binary);
}

// A read window that holds at least one whole block of the stream and the
// magic after it, however the blocks fall, and cuts every stream of more
// than two blocks.
inline std::size_t WindowCuttingBlocks(const Bytes& bytes) {
    const package::Bzip2Scan scan = package::ScanBzip2Magics(bytes, package::kStreamHeaderBits);
    std::uint64_t largest = 0;
    for (const auto& block : scan.blocks) largest = std::max(largest, (block.endBit - block.startBit) / 8);
    return static_cast<std::size_t>(2 * largest + 64);
}

}  // namespace bzip2_testing
