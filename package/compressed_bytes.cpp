#include "package/compressed_bytes.h"

#include <limits>

namespace package {

CompressedWindow MemoryBytes::From(std::uint64_t offset) {
    if (offset >= bytes_.size()) return {{}, true};
    return {bytes_.subspan(static_cast<std::size_t>(offset)), true};
}

std::unique_ptr<StreamBytes> StreamBytes::Open(std::istream& stream, std::size_t windowBytes) {
    if (!stream.good() || windowBytes == 0) return nullptr;
    const std::istream::pos_type start = stream.tellg();
    if (start == std::istream::pos_type(-1)) return nullptr;
    return std::unique_ptr<StreamBytes>(new StreamBytes(stream, start, windowBytes));
}

StreamBytes::StreamBytes(std::istream& stream, std::istream::pos_type start, std::size_t windowBytes)
    : stream_(stream), start_(start), windowBytes_(windowBytes) {}

bool StreamBytes::SeekTo(std::uint64_t offset) {
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::streamoff>::max())) return false;
    stream_.clear();
    stream_.seekg(start_ + static_cast<std::streamoff>(offset));
    return !stream_.fail();
}

CompressedWindow StreamBytes::From(std::uint64_t offset) {
    if (!SeekTo(offset)) return {{}, true};
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(windowBytes_);
    stream_.read(buffer_.get(), static_cast<std::streamsize>(windowBytes_));
    const auto count = static_cast<std::size_t>(stream_.gcount());
    // A short read is the end, or an error the sequential pass meets too.
    return {{reinterpret_cast<const std::byte*>(buffer_.get()), count}, count < windowBytes_};
}

bool StreamBytes::EndsAt(std::uint64_t offset) {
    if (!SeekTo(offset)) return false;
    return std::istream::traits_type::eq_int_type(stream_.peek(), std::istream::traits_type::eof()) && !stream_.bad();
}

}  // namespace package
