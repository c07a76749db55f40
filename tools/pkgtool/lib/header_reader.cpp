#include "tools/pkgtool/lib/header_reader.h"

#include <bzlib.h>

#include <array>
#include <cstdint>
#include <span>
#include <system_error>
#include <vector>

#include "package/directory.h"

namespace pkgwriter {

namespace {

constexpr std::size_t kChunk = 4096;
using package::kDataOffsetSize;

std::optional<PackageHeader> Fail(std::string* error, std::string message) {
    if (error != nullptr) *error = std::move(message);
    return std::nullopt;
}

class Decompressor {
public:
    Decompressor() { ok_ = BZ2_bzDecompressInit(&stream_, 0, 0) == BZ_OK; }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    ~Decompressor() {
        if (ok_) BZ2_bzDecompressEnd(&stream_);
    }
    bool ok() const { return ok_; }
    bz_stream& stream() { return stream_; }

private:
    bz_stream stream_{};
    bool ok_ = false;
};

}  // namespace

std::optional<PackageHeader> ReadPackageHeader(std::istream& compressed, std::string* error) {
    Decompressor decompressor;
    if (!decompressor.ok()) return Fail(error, "bzip2 initialisation failed");
    bz_stream& s = decompressor.stream();
    std::array<char, kChunk> input{};
    std::array<char, kChunk> output{};
    std::vector<std::byte> header;
    // Grows once dataOffset is known; the buffer itself only ever holds what
    // was decompressed, so a lying dataOffset cannot make it allocate much.
    std::uint64_t wanted = kDataOffsetSize;
    bool streamEnded = false;
    while (header.size() < wanted) {
        if (s.avail_in == 0 && !streamEnded) {
            compressed.read(input.data(), static_cast<std::streamsize>(input.size()));
            s.next_in = input.data();
            s.avail_in = static_cast<unsigned>(compressed.gcount());
            if (compressed.bad()) return Fail(error, "read error");
        }
        s.next_out = output.data();
        s.avail_out = static_cast<unsigned>(output.size());
        const int rc = BZ2_bzDecompress(&s);
        if (rc != BZ_OK && rc != BZ_STREAM_END) return Fail(error, "not an intact bzip2 stream (" + std::to_string(rc) + ")");
        const std::size_t produced = output.size() - s.avail_out;
        const std::uint64_t room = wanted - header.size();
        const std::size_t take = produced < room ? produced : static_cast<std::size_t>(room);
        const auto* bytes = reinterpret_cast<const std::byte*>(output.data());
        header.insert(header.end(), bytes, bytes + take);
        if (header.size() >= kDataOffsetSize && wanted == kDataOffsetSize) {
            try {
                wanted = package::ReadDataOffset(std::span<const std::byte>(header).first<kDataOffsetSize>());
            } catch (const std::system_error&) {
                return Fail(error, "dataOffset is out of range");
            }
            // Bytes of this chunk beyond the first 8 belong to the header too.
            const std::size_t more = produced - take;
            const std::uint64_t room2 = wanted - header.size();
            const std::size_t extra = more < room2 ? more : static_cast<std::size_t>(room2);
            header.insert(header.end(), bytes + take, bytes + take + extra);
        }
        if (rc == BZ_STREAM_END) streamEnded = true;
        if (header.size() < wanted && streamEnded) return Fail(error, "the stream ends inside the header");
        if (header.size() < wanted && s.avail_in == 0 && produced == 0 && compressed.eof()) {
            return Fail(error, "the compressed data end inside the header");
        }
    }
    return ParseHeader(header, error);
}

}  // namespace pkgwriter
