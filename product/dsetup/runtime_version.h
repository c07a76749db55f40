// The installed runtime's version as the registry keeps it, "4.09.00.0904",
// read into the two numbers the setup reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dsetup {

struct RuntimeVersion {
    std::uint32_t version = 0;   // (a << 16) | bb
    std::uint32_t revision = 0;  // (cc << 16) | dddd
};

// Four dot-separated decimal parts of at most 16 bits each; nullopt for
// anything else.
std::optional<RuntimeVersion> ParseRuntimeVersion(std::wstring_view text);

}  // namespace dsetup
