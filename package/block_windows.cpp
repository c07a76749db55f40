#include "package/block_windows.h"

#include <utility>

namespace package {

std::optional<BlockBatch> BlockWindows::Failed() {
    state_ = State::failed;
    return std::nullopt;
}

bool BlockWindows::TrailerChecksOut(const Bzip2Scan& scan, std::uint64_t base) {
    if (blockCount_ < 2 || combined_ != scan.combinedCrc) return false;
    endByte_ = base / 8 + StreamEndByte(*scan.endMagicBit);
    return source_.EndsAt(endByte_);
}

std::optional<BlockBatch> BlockWindows::Next() {
    if (state_ != State::reading) return std::nullopt;
    // The first window starts with the header, for the level digit.
    const std::uint64_t firstByte = level_ ? nextBit_ / 8 : 0;
    const CompressedWindow window = source_.From(firstByte);
    if (!level_ && !(level_ = Bzip2Level(window.bytes))) return Failed();
    const std::uint64_t base = 8 * firstByte;  // the window's first bit in the stream
    const std::uint64_t first = nextBit_ - base;
    Bzip2Scan scan = ScanBzip2Magics(window.bytes, first);

    // The blocks follow each other without a gap.
    const std::optional<std::uint64_t> firstMagic =
        scan.blocks.empty() ? scan.endMagicBit : std::optional<std::uint64_t>(scan.blocks.front().startBit);
    if (firstMagic != first) return Failed();

    // Without the trailer the last block may go on past the window: it
    // opens the next batch. A window holding no whole block cannot be cut.
    if (!scan.endMagicBit) {
        if (window.last || scan.blocks.size() < 2) return Failed();
        nextBit_ = base + scan.blocks.back().startBit;
        scan.blocks.pop_back();
    }
    for (const Bzip2Block& block : scan.blocks) combined_ = CombineBlockCrc(combined_, block.crc);
    blockCount_ += scan.blocks.size();
    if (scan.endMagicBit) {
        if (!TrailerChecksOut(scan, base)) return Failed();
        state_ = State::whole;
        if (scan.blocks.empty()) return std::nullopt;
    }
    return BlockBatch{window.bytes, Bzip2Layout{*level_, std::move(scan.blocks)}};
}

}  // namespace package
