// Builds VS_VERSIONINFO structures (the data of RT_VERSION resources).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace resbuilder {

struct VersionStringTable {
    std::wstring key;  // 8 hex digits, language then code page, e.g. L"040904b0"
    std::vector<std::pair<std::wstring, std::wstring>> strings;  // name, value
};

struct VersionSpec {
    std::uint64_t fileVersion = 0;     // packed a.b.c.d, a in the top 16 bits
    std::uint64_t productVersion = 0;  // packed
    std::uint32_t flagsMask = 0x3F;
    std::uint32_t flags = 0;
    bool withFixedPart = true;
    std::vector<VersionStringTable> stringTables;
    // Translation entries (language, code page) of \VarFileInfo\Translation;
    // none means no VarFileInfo block.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> translations;
};

std::vector<std::byte> BuildVersionResource(const VersionSpec& spec);

}  // namespace resbuilder
