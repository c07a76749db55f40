// Reading .res files, the format windres writes: a sequence of entries, each
// a header (data size, header size, type, name, language, ...) followed by
// its data, every entry starting on a DWORD boundary. The first entry of a
// file is an empty 32-byte one that marks the format.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/resources.h"

namespace platform {

// One resource of a .res; data points into the parsed bytes.
struct ResourceEntry {
    ResourceName type;
    ResourceName name;
    LANGID language = LANG_NEUTRAL;
    std::span<const std::byte> data;
};

struct ResFile {
    std::vector<ResourceEntry> entries;
    // Every byte belonged to a well-formed entry (the last entry's padding
    // may be missing).
    bool complete = false;
};

// The entries of a .res, in file order. Reading stops at the first entry
// that does not fit the bytes or whose header is malformed; the entries
// before it are kept. Entries without type or name (the leading empty one)
// are skipped.
ResFile ParseResFile(std::span<const std::byte> bytes);

// True when the bytes begin with the empty leading entry of a .res.
bool LooksLikeResFile(std::span<const std::byte> bytes);

}  // namespace platform
