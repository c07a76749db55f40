// The layout of a bzip2 stream held in memory: its level digit, where each
// block lies (in bits, since blocks are not byte-aligned), and its trailer.
// Found by searching for the two 48-bit magics; a magic that happens to
// appear inside compressed data is reported like a real one, so a caller must
// treat the layout as a guess that decoding confirms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace package {

inline constexpr std::uint64_t kBlockMagic = 0x314159265359;
inline constexpr std::uint64_t kEndOfStreamMagic = 0x177245385090;
inline constexpr unsigned kMagicBits = 48;
inline constexpr unsigned kCrcBits = 32;
// "BZh" and the level digit.
inline constexpr std::uint64_t kStreamHeaderBits = 32;

struct Bzip2Block {
    std::uint64_t startBit = 0;  // where its block magic starts
    std::uint64_t endBit = 0;    // where the next magic starts
    std::uint32_t crc = 0;       // as stored after its magic
};

struct Bzip2Layout {
    char level = '9';  // '1'..'9': the stream's block size in 100 kB
    std::vector<Bzip2Block> blocks;
    std::uint64_t endMagicBit = 0;
    std::uint32_t combinedCrc = 0;
    std::size_t endByte = 0;  // just past the padding after the combined CRC
};

// The blocks whose magics lie at or after `fromBit`, each closed by the magic
// after it, up to the first end-of-stream magic. A magic counts only when it
// and the 32-bit CRC after it lie within the bytes, so a scan of a window cut
// from a longer stream never reads a CRC cut in half. The last block stays
// open (endBit == startBit) unless the end-of-stream magic closes it.
struct Bzip2Scan {
    std::vector<Bzip2Block> blocks;
    std::optional<std::uint64_t> endMagicBit;
    std::uint32_t combinedCrc = 0;  // read when endMagicBit is set
};
Bzip2Scan ScanBzip2Magics(std::span<const std::byte> bytes, std::uint64_t fromBit);

// The stream's level digit; empty when the bytes do not start with "BZh" and
// a digit 1 to 9.
std::optional<char> Bzip2Level(std::span<const std::byte> stream);

// The byte just past the padding after the combined CRC.
std::uint64_t StreamEndByte(std::uint64_t endMagicBit);

// CRCs of blocks in order combined as the trailer stores them.
std::uint32_t CombineBlockCrc(std::uint32_t combined, std::uint32_t blockCrc);

// Empty when the bytes do not start with a bzip2 header or hold no complete
// end-of-stream trailer. Everything after the first end-of-stream magic is
// left to the caller (endByte says where the stream stopped).
std::optional<Bzip2Layout> ScanBzip2Blocks(std::span<const std::byte> stream);

// The layout of one whole stream: at least two blocks back to back from the
// header to the end-of-stream magic, their stored CRCs combining to the
// stored combined CRC, and the bytes ending with the stream's last byte. A
// second stream or stray bytes after it are left to the sequential pass.
bool OneStreamOfBlocks(const Bzip2Layout& layout, std::size_t packageSize);

// Up to 56 bits starting at any bit offset, most significant bit first; empty
// when they run past the end.
std::optional<std::uint64_t> ReadBits(std::span<const std::byte> bytes, std::uint64_t bitOffset, unsigned count);

}  // namespace package
