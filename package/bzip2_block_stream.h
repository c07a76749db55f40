// One block of a bzip2 stream made into a bzip2 stream of its own, and the
// check that libbz2 decodes it completely. A stream of one block carries the
// block's CRC as its combined CRC, so a piece that decodes proves its block
// exactly as decoding the whole stream would.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "package/bzip2_blocks.h"

namespace package {

// Replaces out with "BZh" + level, the block's bits from its magic to its
// end, the end-of-stream magic, the block's CRC and zero padding. The level
// must be the original stream's: it bounds the block size libbz2 accepts.
void WrapBlockAsStream(std::span<const std::byte> stream, char level, const Bzip2Block& block,
                       std::vector<std::byte>& out);

// How a decoding that hands on its output ended.
enum class PieceDecoding {
    complete,  // the block decoded to its end with every input byte used
    failed,    // libbz2 refused it, or it stops short
    stopped,   // the receiver asked to stop
};

// Receives each filled piece of decoded output in order; false stops the
// decoding.
using PieceReceiver = std::function<bool(std::span<const std::byte>)>;

// Decodes pieces one after the other into a buffer it keeps; one per thread.
class BlockDecoder {
public:
    BlockDecoder();

    // True when the block, as a stream of its own, decodes to its end with
    // every input byte used and no error.
    bool Decodes(std::span<const std::byte> stream, char level, const Bzip2Block& block);

    // True when the bytes are exactly one bzip2 stream that decodes without
    // error.
    bool DecodesWhole(std::span<const std::byte> piece);

    // Decodes the block, as a stream of its own, through a fixed buffer and
    // hands each filled part of it to receive, so that a block that expands
    // to many megabytes never sits in memory whole. Output of a call that
    // ends in an error is not handed on.
    PieceDecoding DecodeInPieces(std::span<const std::byte> stream, char level, const Bzip2Block& block,
                                 const PieceReceiver& receive);

private:
    std::vector<std::byte> piece_;
    std::vector<char> output_;
    std::vector<char> pieces_;
};

}  // namespace package
