// Writes .res files (the format windres produces), for the resource tool
// and for tests that need programs with resources of their own making.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/resources.h"

namespace resbuilder {

struct ResEntry {
    platform::ResourceName type;
    platform::ResourceName name;
    platform::LANGID language = 0;
    std::vector<std::byte> data;
};

// A complete .res: the empty leading entry, then each entry with its header
// and data, DWORD-aligned.
std::vector<std::byte> WriteRes(const std::vector<ResEntry>& entries);

// The entries of a .res (empty on malformed input).
std::vector<ResEntry> ReadRes(const std::vector<std::byte>& res);

// The data of one RT_STRING bundle: 16 counted UTF-16 texts, the missing
// ones (beyond texts' end) empty.
std::vector<std::byte> StringBundle(const std::vector<std::wstring>& texts);

// RT_STRING entries of one language holding the given texts by string id:
// id n is text n % 16 of bundle n / 16 + 1.
std::vector<ResEntry> StringTable(const std::map<unsigned, std::wstring>& texts, platform::LANGID language);

}  // namespace resbuilder
