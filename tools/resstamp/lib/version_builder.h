// Builds VS_VERSIONINFO structures (the data of RT_VERSION resources).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace resbuilder {

struct VersionStringTable {
    std::wstring key;  // 8 hex digits, language then code page, e.g. L"040904b0"
    std::vector<std::pair<std::wstring, std::wstring>> strings;  // name, value
};

struct VersionDescription {
    std::uint64_t fileVersion = 0;     // packed a.b.c.d, a in the top 16 bits
    std::uint64_t productVersion = 0;  // packed
    std::uint32_t flagsMask = 0x3F;
    std::uint32_t flags = 0;
    std::uint32_t fileOS = 0x00040004;  // NT, 32-bit Windows
    std::uint32_t fileType = 1;         // application
    bool withFixedPart = true;
    std::vector<VersionStringTable> stringTables;
    // Translation entries (language, code page) of \VarFileInfo\Translation;
    // none means no VarFileInfo block.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> translations;
};

// Throws std::length_error when a block outgrows its 16-bit length.
std::vector<std::byte> BuildVersionResource(const VersionDescription& described);

// "7.10.16.1" packed (a in the top 16 bits); nullopt unless four numbers
// of at most 65535.
std::optional<std::uint64_t> ParseVersion(std::string_view text);

}  // namespace resbuilder
