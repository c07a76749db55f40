// The pipeline both passes read the package through: the stream in chunks
// of 4096 bytes, through a bzip2 decompressor (normal memory mode, 4096-byte
// buffer), copied in chunks of at most 4096 bytes into a sink.
#pragma once

#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/copy.hpp>
#include <boost/iostreams/filtering_stream.hpp>
#include <cstdint>
#include <istream>

namespace package {

inline constexpr std::streamsize kChunkSize = 4096;

class Decompression {
public:
    explicit Decompression(std::istream& package);
    Decompression(const Decompression&) = delete;
    Decompression& operator=(const Decompression&) = delete;

    // Copies every decompressed byte into sink, then closes the pipeline;
    // damaged or cut compressed data raise bzip2_error.
    template <class Sink>
    void CopyTo(const Sink& sink) {
        boost::iostreams::copy(stream_, sink, kChunkSize);
    }

    // Compressed bytes read from the package so far.
    std::uint64_t compressedRead() const { return compressedRead_; }

private:
    std::uint64_t compressedRead_ = 0;
    boost::iostreams::filtering_istream stream_;
};

}  // namespace package
