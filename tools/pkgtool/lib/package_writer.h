// Writing packages: the decompressed layout (header, directory, file data)
// and its bzip2 compression. Used by the package tool and by tests, which
// also build packages that lie on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pkgwriter {

struct EntryData {
    std::wstring source;       // only its file name matters to the reader
    std::wstring destination;  // folder, possibly starting with a macro
    std::uint32_t kind = 0;
    std::vector<std::byte> data;
};

// The CRC-32 of IEEE 802.3 / zlib.
std::uint32_t Crc32(std::span<const std::byte> bytes, std::uint32_t crc = 0);

// The directory part: dataOffset, entryCount and the records (sizes and
// CRCs from the entries' data).
std::vector<std::byte> BuildHeader(const std::vector<EntryData>& entries);
// Header followed by every entry's data.
std::vector<std::byte> BuildStream(const std::vector<EntryData>& entries);

// One bzip2 stream, block size 9 (900 k), of the bytes.
std::vector<std::byte> Compress(std::span<const std::byte> bytes);

}  // namespace pkgwriter
