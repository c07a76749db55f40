// String resources come in RT_STRING bundles of 16 texts, each a 16-bit
// count of UTF-16 units and the units; string id n is entry n % 16 of bundle
// n / 16 + 1.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "platform/types.h"

namespace platform {

inline constexpr UINT kStringBundleSize = 16;
inline constexpr UINT kLastStringId = 0xFFFF;

// The UTF-16 bytes of entry index of a bundle, in place; nullopt when the
// bundle ends before it.
std::optional<std::span<const std::byte>> StringBundleEntry(std::span<const std::byte> bundle, UINT index);

}  // namespace platform
