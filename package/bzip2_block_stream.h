// One block of a bzip2 stream made into a bzip2 stream of its own, and the
// check that libbz2 decodes it completely. A stream of one block carries the
// block's CRC as its combined CRC, so a piece that decodes proves its block
// exactly as decoding the whole stream would.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "package/bzip2_blocks.h"

namespace package {

// Replaces out with "BZh" + level, the block's bits from its magic to its
// end, the end-of-stream magic, the block's CRC and zero padding. The level
// must be the original stream's: it bounds the block size libbz2 accepts.
void WrapBlockAsStream(std::span<const std::byte> stream, char level, const Bzip2Block& block,
                       std::vector<std::byte>& out);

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

private:
    std::vector<std::byte> piece_;
    std::vector<char> output_;
};

}  // namespace package
