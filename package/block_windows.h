// The blocks of one bzip2 stream handed out a window of compressed bytes at
// a time, so that decoding them side by side needs memory bounded by the
// window and not by the package. Each batch holds the blocks that lie whole
// in its window; the block cut by the window's end opens the next one. A
// stream not made the way the block-parallel passes expect (a gap, no
// trailer, one block only, CRCs that do not combine to the stored one,
// bytes after the stream) ends the batches early, and the caller leaves the
// answer to the sequential pass.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "package/bzip2_blocks.h"
#include "package/compressed_bytes.h"

namespace package {

struct BlockBatch {
    std::span<const std::byte> bytes;  // valid until the next batch is asked for
    Bzip2Layout layout;                // its blocks, bits counted within bytes
};

class BlockWindows {
public:
    explicit BlockWindows(CompressedBytes& source) : source_(source) {}

    // The next blocks in stream order, at least one; empty when there are
    // none left or the stream is not as expected. The last batch is handed
    // out only after the trailer checked out.
    std::optional<BlockBatch> Next();

    // True once every block was handed out and the stream is exactly one
    // stream of at least two blocks whose CRCs combine to the stored
    // combined CRC, with nothing after it.
    bool WholeStream() const { return state_ == State::whole; }

    // The bytes the stream takes, trailer and padding included; set once
    // WholeStream() holds.
    std::uint64_t endByte() const { return endByte_; }

private:
    enum class State { reading, whole, failed };

    std::optional<BlockBatch> Failed();
    bool TrailerChecksOut(const Bzip2Scan& scan, std::uint64_t base);

    CompressedBytes& source_;
    State state_ = State::reading;
    std::optional<char> level_;
    std::uint64_t nextBit_ = kStreamHeaderBits;  // where the next block starts
    std::uint32_t combined_ = 0;                // CRCs of the blocks handed out
    std::uint64_t blockCount_ = 0;
    std::uint64_t endByte_ = 0;
};

}  // namespace package
