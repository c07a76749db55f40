// Where the block-parallel passes get the compressed package from: bytes
// already in memory, handed out in place, or a seekable stream read a
// bounded window at a time, so that a package on disk is never held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <span>

namespace package {

// Compressed bytes counted from where the package starts.
struct CompressedWindow {
    std::span<const std::byte> bytes;
    bool last = false;  // nothing follows them
};

class CompressedBytes {
public:
    virtual ~CompressedBytes() = default;

    // The bytes from `offset` on, as many as the source hands out at once;
    // valid until From is called again. Fewer than that, or none, only at the end
    // or where the stream cannot be read further.
    virtual CompressedWindow From(std::uint64_t offset) = 0;

    // True when nothing follows the first `offset` bytes.
    virtual bool EndsAt(std::uint64_t offset) = 0;
};

// Bytes in memory: one window holding all of them.
class MemoryBytes final : public CompressedBytes {
public:
    explicit MemoryBytes(std::span<const std::byte> bytes) : bytes_(bytes) {}
    CompressedWindow From(std::uint64_t offset) override;
    bool EndsAt(std::uint64_t offset) override { return offset == bytes_.size(); }

private:
    std::span<const std::byte> bytes_;
};

// A seekable stream from its position when constructed, read into a buffer
// of `windowBytes`. Moves the stream's position; the caller sets it again
// before reading the stream itself.
class StreamBytes final : public CompressedBytes {
public:
    static constexpr std::size_t kDefaultWindow = 4u << 20;

    // Empty when the stream cannot tell its position.
    static std::unique_ptr<StreamBytes> Open(std::istream& stream, std::size_t windowBytes = kDefaultWindow);

    CompressedWindow From(std::uint64_t offset) override;
    bool EndsAt(std::uint64_t offset) override;
    std::istream::pos_type start() const { return start_; }

private:
    StreamBytes(std::istream& stream, std::istream::pos_type start, std::size_t windowBytes);
    bool SeekTo(std::uint64_t offset);

    std::istream& stream_;
    std::istream::pos_type start_;
    std::size_t windowBytes_;
    std::unique_ptr<char[]> buffer_;  // allocated on the first read
};

}  // namespace package
