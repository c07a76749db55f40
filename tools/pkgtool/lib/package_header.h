// The part of a package before the file data: dataOffset, entryCount and the
// directory records. Built from sizes and CRCs alone, so that a large
// package never needs its files in memory; read back by `pkgtool list`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pkgwriter {

struct EntryRecord {
    std::wstring source;
    std::wstring destination;
    std::uint32_t kind = 0;
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;
};

struct PackageHeader {
    std::uint64_t dataOffset = 0;
    std::vector<EntryRecord> entries;
};

// Fixed fields before the directory: dataOffset (8) and entryCount (4).
inline constexpr std::size_t kFixedHeaderSize = 12;

// The header bytes of these records; nullopt (message in *error) when a
// field does not fit its width or the header would reach 4 GiB, which the
// reader does not take.
std::optional<std::vector<std::byte>> BuildHeaderBytes(const std::vector<EntryRecord>& records,
                                                       std::string* error = nullptr);

// Parses exactly the header bytes (the first dataOffset bytes of the
// decompressed stream). Every read is bounds-checked: nullopt (message in
// *error) when the bytes do not hold the records they announce, or hold more.
std::optional<PackageHeader> ParseHeader(std::span<const std::byte> header, std::string* error = nullptr);

}  // namespace pkgwriter
