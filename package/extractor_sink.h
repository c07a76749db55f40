// The sink the sequential pipeline copies decompressed chunks into.
#pragma once

#include <boost/iostreams/categories.hpp>
#include <cstdint>
#include <ios>

#include "package/package_extractor.h"

namespace package {

// Hands each chunk to the extractor, which may take it in several pieces;
// boost's copy offers the rest again. The first `delivered` bytes are
// dropped: another pass handed them to the extractor already.
class ExtractorSink {
public:
    using char_type = char;
    using category = boost::iostreams::sink_tag;

    explicit ExtractorSink(PackageExtractor& extractor, std::uint64_t delivered = 0)
        : extractor_(&extractor), skip_(delivered) {}

    std::streamsize write(const char* data, std::streamsize n) {
        const auto count = static_cast<std::uint64_t>(n);
        if (skip_ != 0) {
            const std::uint64_t dropped = count < skip_ ? count : skip_;
            skip_ -= dropped;
            return static_cast<std::streamsize>(dropped);
        }
        const std::size_t taken =
            extractor_->Write(reinterpret_cast<const std::byte*>(data), static_cast<std::size_t>(n));
        return static_cast<std::streamsize>(taken);
    }

private:
    PackageExtractor* extractor_;
    std::uint64_t skip_;
};

}  // namespace package
