// The search runs over the whole package before anything is decoded, so it
// looks at one byte pair in four and reads bits only near a likely magic.

#include "package/bzip2_blocks.h"

#include <array>

namespace package {

namespace {

constexpr std::array<std::uint64_t, 2> kMagics = {kBlockMagic, kEndOfStreamMagic};

// A magic starting at bit k (0-7) of byte i fixes the bytes i+1 to i+5
// completely, so any occurrence puts one of four known byte pairs at the
// bytes (i+d, i+d+1), d = 1..4, and exactly one of those d lands the pair
// on a multiple of four. The table holds every such pair of both magics at
// every alignment: 64 of 65536 values.
class MagicPairs {
public:
    MagicPairs() {
        for (const std::uint64_t magic : kMagics) {
            for (unsigned k = 0; k < 8; ++k) {
                // Byte i is the word's top byte; the magic starts k bits into it.
                const std::uint64_t word = magic << (16 - k);
                for (unsigned d = 1; d <= 4; ++d) Add(static_cast<std::uint16_t>(word >> (48 - 8 * d)));
            }
        }
    }

    bool Has(std::uint16_t pair) const { return ((bits_[pair / 64] >> (pair % 64)) & 1u) != 0; }

private:
    void Add(std::uint16_t pair) { bits_[pair / 64] |= std::uint64_t{1} << (pair % 64); }

    std::array<std::uint64_t, 1024> bits_{};
};

const MagicPairs& Pairs() {
    static const MagicPairs pairs;
    return pairs;
}

std::uint16_t PairAt(std::span<const std::byte> bytes, std::size_t i) {
    return static_cast<std::uint16_t>((std::to_integer<unsigned>(bytes[i]) << 8) | std::to_integer<unsigned>(bytes[i + 1]));
}

bool ValidHeader(std::span<const std::byte> bytes) {
    if (bytes.size() < 4) return false;
    const auto at = [&bytes](std::size_t i) { return std::to_integer<char>(bytes[i]); };
    return at(0) == 'B' && at(1) == 'Z' && at(2) == 'h' && at(3) >= '1' && at(3) <= '9';
}

// Records the magics in bit order; false once the end-of-stream magic ends
// the search.
class LayoutBuilder {
public:
    LayoutBuilder(std::span<const std::byte> bytes, Bzip2Layout& layout) : bytes_(bytes), layout_(layout) {}

    bool Found(std::uint64_t bit, std::uint64_t magic) {
        if (magic == kBlockMagic) {
            CloseBlock(bit);
            const auto crc = ReadBits(bytes_, bit + kMagicBits, kCrcBits);
            layout_.blocks.push_back(Bzip2Block{bit, bit, static_cast<std::uint32_t>(crc.value_or(0))});
            return true;
        }
        CloseBlock(bit);
        endMagic_ = bit;
        return false;
    }

    std::optional<std::uint64_t> endMagic() const { return endMagic_; }

private:
    void CloseBlock(std::uint64_t bit) {
        if (!layout_.blocks.empty()) layout_.blocks.back().endBit = bit;
    }

    std::span<const std::byte> bytes_;
    Bzip2Layout& layout_;
    std::optional<std::uint64_t> endMagic_;
};

// Checks every bit position of bytes [first, last) for either magic, in bit
// order; false once the end-of-stream magic was found.
bool CheckAround(std::span<const std::byte> bytes, std::size_t first, std::size_t last, LayoutBuilder& builder) {
    for (std::size_t i = first; i < last; ++i) {
        for (unsigned k = 0; k < 8; ++k) {
            const std::uint64_t bit = 8 * std::uint64_t{i} + k;
            if (bit < kStreamHeaderBits) continue;
            const auto value = ReadBits(bytes, bit, kMagicBits);
            if (!value) return true;
            if ((*value == kBlockMagic || *value == kEndOfStreamMagic) && !builder.Found(bit, *value)) return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::uint64_t> ReadBits(std::span<const std::byte> bytes, std::uint64_t bitOffset, unsigned count) {
    if (count > 56) return std::nullopt;
    const std::uint64_t available = 8 * std::uint64_t{bytes.size()};
    if (bitOffset > available || count > available - bitOffset) return std::nullopt;
    if (count == 0) return 0;
    const std::size_t first = static_cast<std::size_t>(bitOffset / 8);
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const std::size_t at = first + i;
        word = (word << 8) | (at < bytes.size() ? std::to_integer<std::uint64_t>(bytes[at]) : 0u);
    }
    return (word << (bitOffset % 8)) >> (64 - count);
}

std::optional<Bzip2Layout> ScanBzip2Blocks(std::span<const std::byte> stream) {
    if (!ValidHeader(stream)) return std::nullopt;
    Bzip2Layout layout;
    layout.level = std::to_integer<char>(stream[3]);
    LayoutBuilder builder(stream, layout);
    const MagicPairs& pairs = Pairs();
    // A magic after the header starts in byte 4 or later, so its pair sits
    // at byte 5 or later: the first pair position worth a look is 8.
    for (std::size_t j = 8; j + 1 < stream.size(); j += 4) {
        if (pairs.Has(PairAt(stream, j)) && !CheckAround(stream, j - 4, j, builder)) break;
    }
    const auto endMagic = builder.endMagic();
    if (!endMagic) return std::nullopt;
    const auto combined = ReadBits(stream, *endMagic + kMagicBits, kCrcBits);
    if (!combined) return std::nullopt;
    layout.endMagicBit = *endMagic;
    layout.combinedCrc = static_cast<std::uint32_t>(*combined);
    layout.endByte = static_cast<std::size_t>((*endMagic + kMagicBits + kCrcBits + 7) / 8);
    return layout;
}

namespace {

std::uint32_t CombinedCrc(const std::vector<Bzip2Block>& blocks) {
    std::uint32_t combined = 0;
    for (const Bzip2Block& block : blocks) combined = ((combined << 1) | (combined >> 31)) ^ block.crc;
    return combined;
}

}  // namespace

bool OneStreamOfBlocks(const Bzip2Layout& layout, std::size_t packageSize) {
    const std::vector<Bzip2Block>& blocks = layout.blocks;
    if (blocks.size() < 2 || blocks.front().startBit != kStreamHeaderBits) return false;
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        if (blocks[i].endBit != blocks[i + 1].startBit) return false;
    }
    return blocks.back().endBit == layout.endMagicBit && CombinedCrc(blocks) == layout.combinedCrc &&
           layout.endByte == packageSize;
}

}  // namespace package
