#include "package/parallel_extract.h"

#include <optional>

#include "package/block_windows.h"
#include "package/bzip2_block_stream.h"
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

// The next batch; empty also when there is no memory for it.
std::optional<BlockBatch> NextBatch(BlockWindows& windows) {
    try {
        return windows.Next();
    } catch (...) {
        return std::nullopt;
    }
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

std::uint64_t ExtractInParallel(CompressedBytes& bytes, std::istream& package, unsigned threads,
                                PackageExtractor& extractor, DecodeWindow window) {
    const std::istream::pos_type start = package.tellg();
    // Reading `bytes` may move the package stream: the sequential pass
    // starts again where the package does.
    const auto sequentially = [&package, &extractor, start](std::uint64_t delivered) {
        package.clear();
        package.seekg(start);
        return ExtractSequentially(package, extractor, delivered);
    };
    if (threads <= 1) return ExtractSequentially(package, extractor);
    BlockWindows windows(bytes);
    std::optional<BlockBatch> batch = NextBatch(windows);
    if (!batch) return sequentially(0);
    ChunkFeeder feeder(extractor, kHeldBack);
    for (; batch; batch = NextBatch(windows)) {
        // The sequential pass judges the rest, from the first byte not yet handed on.
        if (!FeedBlocks(batch->bytes, batch->layout, threads, window, feeder)) return sequentially(feeder.delivered());
    }
    if (!windows.WholeStream()) return sequentially(feeder.delivered());
    // Every block decoded with its CRC and their CRCs combine to the
    // stored one: the sequential pass would reach the stream's end without
    // an error, having read the whole package.
    feeder.Finish();
    package.clear();
    package.seekg(0, std::ios::end);
    return windows.endByte();
}

}  // namespace package
