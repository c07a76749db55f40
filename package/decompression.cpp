#include "package/decompression.h"

#include <boost/iostreams/filter/bzip2.hpp>

namespace package {

namespace {

// Reads the package stream's buffer directly (as a pushed standard stream
// would be read) and counts what it hands on.
class CountingSource {
public:
    using char_type = char;
    using category = boost::iostreams::source_tag;

    CountingSource(std::istream& stream, std::uint64_t& count) : stream_(&stream), count_(&count) {}

    std::streamsize read(char* buffer, std::streamsize n) {
        std::streambuf* bytes = stream_->rdbuf();
        const std::streamsize got = bytes != nullptr ? bytes->sgetn(buffer, n) : 0;
        if (got <= 0) return -1;
        *count_ += static_cast<std::uint64_t>(got);
        return got;
    }

private:
    std::istream* stream_;
    std::uint64_t* count_;
};

}  // namespace

Decompression::Decompression(std::istream& package) {
    constexpr bool smallMemory = false;
    stream_.push(boost::iostreams::bzip2_decompressor(smallMemory, kChunkSize), kChunkSize);
    stream_.push(CountingSource(package, compressedRead_), kChunkSize);
}

}  // namespace package
