// Decoded bytes handed to the extractor exactly as the sequential pipeline
// hands them: cut into 4096-byte chunks counted from the first decompressed
// byte (the last one shorter), each chunk offered again until the extractor
// has taken all of it. The extractor's progress notifications follow its
// writes, so the same cuts give the same notifications.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "package/package_extractor.h"

namespace package {

// Offers the n bytes to the extractor until it has taken them all, as
// boost's copy loop does with a chunk.
void OfferChunk(PackageExtractor& extractor, const std::byte* data, std::size_t n);

class ChunkFeeder {
public:
    // The last `heldBack` bytes added are kept back until more arrive or
    // Finish: bytes not yet known to be good may still be followed by an
    // error that the sequential pipeline raises before handing them on.
    ChunkFeeder(PackageExtractor& extractor, std::size_t heldBack);

    // Appends decoded bytes; hands on every whole chunk that leaves at least
    // `heldBack` bytes behind it.
    void Add(std::span<const std::byte> bytes);

    // Everything added is good: hands on the rest, the last chunk short.
    void Finish();

    // Bytes handed on so far: always a multiple of the chunk size until
    // Finish.
    std::uint64_t delivered() const { return delivered_; }

private:
    void HandOn(std::size_t n);

    PackageExtractor& extractor_;
    std::size_t heldBack_;
    std::vector<std::byte> buffer_;
    std::size_t begin_ = 0;  // the first byte in buffer_ not handed on
    std::size_t end_ = 0;    // just past the last byte added
    std::uint64_t delivered_ = 0;
};

}  // namespace package
