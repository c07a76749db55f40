// The directory at the start of the decompressed package: dataOffset (8
// bytes), entryCount (4) and the records (source and destination as
// length-prefixed UTF-16LE, kind, size, CRC-32), all little-endian. The
// reader checks it against the announced dataOffset before anything is
// written; the package tool writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace package {

// Bytes of dataOffset itself, and of dataOffset plus entryCount.
inline constexpr std::size_t kDataOffsetSize = 8;
inline constexpr std::uint64_t kMinimumDataOffset = 12;

struct DirectoryRecord {
    std::wstring source;
    std::wstring destination;
    std::uint32_t kind = 0;
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;
};

// dataOffset from the first 8 bytes; raises unexpected_error unless it is
// at least 12 and below 2^32.
std::uint64_t ReadDataOffset(std::span<const std::byte, kDataOffsetSize> bytes);

// Parses the whole header (dataOffset's 8 bytes included). Raises
// unexpected_error when entryCount cannot fit, a record runs past the end,
// or bytes are left over after the last record.
std::vector<DirectoryRecord> ParseDirectory(std::span<const std::byte> header);

// The header bytes of these records, dataOffset first; nullopt (message in
// *error) when a field does not fit its width or the header would reach
// 4 GiB, which the reader does not take.
std::optional<std::vector<std::byte>> WriteDirectory(const std::vector<DirectoryRecord>& records,
                                                     std::string* error = nullptr);

}  // namespace package
