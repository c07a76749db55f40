#include "platform/string_bundle.h"

namespace platform {

std::optional<std::span<const std::byte>> StringBundleEntry(std::span<const std::byte> bundle, UINT index) {
    std::size_t pos = 0;
    for (UINT i = 0;; ++i) {
        if (bundle.size() - pos < 2) return std::nullopt;
        const std::size_t count = std::to_integer<std::size_t>(bundle[pos]) |
                                  (std::to_integer<std::size_t>(bundle[pos + 1]) << 8);
        pos += 2;
        if (count * 2 > bundle.size() - pos) return std::nullopt;
        if (i == index) return bundle.subspan(pos, count * 2);
        pos += count * 2;
    }
}

}  // namespace platform
