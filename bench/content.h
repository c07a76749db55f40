// The bytes of one generated file: text-like, program-like, incompressible,
// or a mix of them, always the same bytes for the same seed and size.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

namespace bench {

enum class ContentKind {
    Text,    // markup and settings: many repeated words and structures
    Code,    // program-like: a skewed set of instruction patterns with operands
    Random,  // already compressed data (pictures, cabinets): incompressible
    Mixed,   // resource-laden modules and projects: segments of the three above
};

// The kind named "text", "code", "random" or "mixed"; false when unknown.
bool ParseContentKind(std::string_view name, ContentKind& kind);

// Writes exactly size bytes of the kind to out; false when the stream fails.
bool WriteContent(ContentKind kind, std::uint64_t seed, std::uint64_t size, std::ostream& out);

}  // namespace bench
