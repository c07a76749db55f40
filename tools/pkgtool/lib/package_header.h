// A package's header as the package tool lists it: dataOffset and the
// directory records, parsed by the installer's own reader with a message for
// whatever it refuses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "package/directory.h"

namespace pkgwriter {

struct PackageHeader {
    std::uint64_t dataOffset = 0;
    std::vector<package::DirectoryRecord> entries;
};

// Parses exactly the header bytes (the first dataOffset bytes of the
// decompressed stream). Every read is bounds-checked: nullopt (message in
// *error) when the bytes do not hold the records they announce, or hold more.
std::optional<PackageHeader> ParseHeader(std::span<const std::byte> header, std::string* error = nullptr);

}  // namespace pkgwriter
