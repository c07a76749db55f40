#include "package/parallel_extract.h"

#include <optional>

#include "package/bzip2_block_stream.h"
#include "package/bzip2_blocks.h"
#include "package/chunk_feeder.h"
#include "package/decompression.h"
#include "package/sequential_extract.h"

namespace package {

namespace {

// Decoded bytes not yet known to be followed by good data are held back:
// the sequential pipeline may fail in the chunk that reaches an error and
// lose the bytes before it, so only chunks well before the last good byte
// are handed on ahead of a possible fall-back.
constexpr auto kHeldBack = static_cast<std::size_t>(2 * kChunkSize);

std::optional<Bzip2Layout> OneStreamLayout(std::span<const std::byte> bytes) {
    try {
        std::optional<Bzip2Layout> layout = ScanBzip2Blocks(bytes);
        if (layout && OneStreamOfBlocks(*layout, bytes.size())) return layout;
    } catch (...) {
        // No memory for the layout: the sequential pass needs none.
    }
    return std::nullopt;
}

// Starts the workers; false when even that fails for want of memory.
bool StartWorkers(std::optional<DecodeAhead>& ahead, std::span<const std::byte> bytes, const Bzip2Layout& layout,
                  unsigned threads, DecodeWindow window) {
    try {
        ahead.emplace(bytes, layout, threads, window);
        return true;
    } catch (...) {
        return false;
    }
}

// Feeds every block's output in block order; false at the first block that
// does not decode (everything good before it is in the feeder). The
// extractor's exceptions pass through, after the workers have stopped.
bool FeedBlocks(std::span<const std::byte> bytes, const Bzip2Layout& layout, unsigned threads, DecodeWindow window,
                ChunkFeeder& feeder) {
    std::optional<DecodeAhead> ahead;
    if (!StartWorkers(ahead, bytes, layout, threads, window)) return false;
    BlockDecoder own;
    const PieceReceiver feed = [&feeder](std::span<const std::byte> piece) {
        feeder.Add(piece);
        return true;
    };
    for (std::size_t index = 0; index < layout.blocks.size(); ++index) {
        const DecodeAhead::Block& block = ahead->Wait(index);
        if (block.state == DecodeAhead::State::ready) {
            feeder.Add(block.bytes);
            ahead->Release(index);
        } else if (block.state != DecodeAhead::State::tooLarge ||
                   own.DecodeInPieces(bytes, layout.level, layout.blocks[index], feed) != PieceDecoding::complete) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::uint64_t ExtractFromMemory(std::span<const std::byte> bytes, std::istream& package, unsigned threads,
                                PackageExtractor& extractor, DecodeWindow window) {
    const std::optional<Bzip2Layout> layout = threads > 1 ? OneStreamLayout(bytes) : std::nullopt;
    if (!layout) return ExtractSequentially(package, extractor);
    ChunkFeeder feeder(extractor, kHeldBack);
    if (!FeedBlocks(bytes, *layout, threads, window, feeder)) {
        // The sequential pass judges the rest, from the first byte not yet handed on.
        return ExtractSequentially(package, extractor, feeder.delivered());
    }
    // Every block decoded with its CRC and the layout's combined CRC
    // matches their CRCs: the sequential pass would reach the stream's end
    // without an error, having read the whole package.
    feeder.Finish();
    package.rdbuf()->pubseekoff(0, std::ios::end, std::ios::in);
    return bytes.size();
}

}  // namespace package
