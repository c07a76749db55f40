#include "package/chunk_feeder.h"

#include <algorithm>
#include <cstring>

#include "package/decompression.h"

namespace package {

namespace {

constexpr auto kChunk = static_cast<std::size_t>(kChunkSize);

}  // namespace

void OfferChunk(PackageExtractor& extractor, const std::byte* data, std::size_t n) {
    std::size_t offered = 0;
    while (offered < n) offered += extractor.Write(data + offered, n - offered);
}

ChunkFeeder::ChunkFeeder(PackageExtractor& extractor, std::size_t heldBack)
    : extractor_(extractor), heldBack_(heldBack) {
    // Room for the held bytes, a chunk to hand on and a few to spare, so
    // that moving the held bytes to the front is rare.
    buffer_.resize(heldBack_ + 4 * kChunk);
}

void ChunkFeeder::Add(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        if (end_ == buffer_.size()) {
            // Only held bytes and less than a chunk remain: move them to the front.
            std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        const std::size_t n = std::min(bytes.size(), buffer_.size() - end_);
        std::memcpy(buffer_.data() + end_, bytes.data(), n);
        end_ += n;
        bytes = bytes.subspan(n);
        while (end_ - begin_ >= kChunk + heldBack_) HandOn(kChunk);
    }
}

void ChunkFeeder::Finish() {
    while (end_ - begin_ >= kChunk) HandOn(kChunk);
    if (end_ != begin_) HandOn(end_ - begin_);
}

void ChunkFeeder::HandOn(std::size_t n) {
    OfferChunk(extractor_, buffer_.data() + begin_, n);
    begin_ += n;
    delivered_ += n;
}

}  // namespace package
