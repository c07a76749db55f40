// Writes .res files (the format windres produces), for the resource tool
// and for tests that need programs with resources of their own making.
#pragma once

#include <cstddef>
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

}  // namespace resbuilder
