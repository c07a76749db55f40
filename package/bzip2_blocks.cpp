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

// A magic and the CRC after it.
constexpr std::uint64_t kMagicAndCrcBits = kMagicBits + kCrcBits;

// Records the magics in bit order; false once the end-of-stream magic ends
// the search.
class ScanBuilder {
public:
    ScanBuilder(std::span<const std::byte> bytes, Bzip2Scan& scan) : bytes_(bytes), scan_(scan) {}

    bool Found(std::uint64_t bit, std::uint64_t magic) {
        const auto crc = static_cast<std::uint32_t>(ReadBits(bytes_, bit + kMagicBits, kCrcBits).value_or(0));
        if (!scan_.blocks.empty()) scan_.blocks.back().endBit = bit;
        if (magic == kBlockMagic) {
            scan_.blocks.push_back(Bzip2Block{bit, bit, crc});
            return true;
        }
        scan_.endMagicBit = bit;
        scan_.combinedCrc = crc;
        return false;
    }

private:
    std::span<const std::byte> bytes_;
    Bzip2Scan& scan_;
};

// Checks every bit position from `fromBit` in bytes [first, last) for either
// magic, in bit order; false once the end-of-stream magic was found or the
// magics no longer fit.
bool CheckAround(std::span<const std::byte> bytes, std::uint64_t fromBit, std::size_t first, std::size_t last,
                 ScanBuilder& builder) {
    const std::uint64_t available = 8 * std::uint64_t{bytes.size()};
    for (std::size_t i = first; i < last; ++i) {
        for (unsigned k = 0; k < 8; ++k) {
            const std::uint64_t bit = 8 * std::uint64_t{i} + k;
            if (bit < fromBit) continue;
            if (available - bit < kMagicAndCrcBits) return false;
            const auto value = ReadBits(bytes, bit, kMagicBits);
            if ((*value == kBlockMagic || *value == kEndOfStreamMagic) && !builder.Found(bit, *value)) return false;
        }
    }
    return true;
}

}  // namespace

std::optional<char> Bzip2Level(std::span<const std::byte> stream) {
    if (stream.size() < 4) return std::nullopt;
    const auto at = [&stream](std::size_t i) { return std::to_integer<char>(stream[i]); };
    if (at(0) != 'B' || at(1) != 'Z' || at(2) != 'h' || at(3) < '1' || at(3) > '9') return std::nullopt;
    return at(3);
}

std::uint64_t StreamEndByte(std::uint64_t endMagicBit) { return (endMagicBit + kMagicAndCrcBits + 7) / 8; }

std::uint32_t CombineBlockCrc(std::uint32_t combined, std::uint32_t blockCrc) {
    return ((combined << 1) | (combined >> 31)) ^ blockCrc;
}

Bzip2Scan ScanBzip2Magics(std::span<const std::byte> bytes, std::uint64_t fromBit) {
    Bzip2Scan scan;
    ScanBuilder builder(bytes, scan);
    const MagicPairs& pairs = Pairs();
    // A magic starting in byte i puts a known pair at a multiple of four in
    // bytes i+1 to i+4: the first position worth a look is the first
    // multiple of four past the byte of fromBit.
    const std::uint64_t firstByte = fromBit / 8;
    for (std::uint64_t j = (firstByte + 4) / 4 * 4; j + 1 < bytes.size(); j += 4) {
        const auto at = static_cast<std::size_t>(j);
        if (pairs.Has(PairAt(bytes, at)) && !CheckAround(bytes, fromBit, at - 4, at, builder)) break;
    }
    return scan;
}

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
    const std::optional<char> level = Bzip2Level(stream);
    if (!level) return std::nullopt;
    Bzip2Scan scan = ScanBzip2Magics(stream, kStreamHeaderBits);
    if (!scan.endMagicBit) return std::nullopt;
    Bzip2Layout layout;
    layout.level = *level;
    layout.blocks = std::move(scan.blocks);
    layout.endMagicBit = *scan.endMagicBit;
    layout.combinedCrc = scan.combinedCrc;
    layout.endByte = static_cast<std::size_t>(StreamEndByte(*scan.endMagicBit));
    return layout;
}

namespace {

std::uint32_t CombinedCrc(const std::vector<Bzip2Block>& blocks) {
    std::uint32_t combined = 0;
    for (const Bzip2Block& block : blocks) combined = CombineBlockCrc(combined, block.crc);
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
