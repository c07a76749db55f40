/*
 * Reads a version string such as "4.09.00.0904" as four dot-separated decimal parts of at most 16
 * bits each. The first two parts are packed into the version and the last two into the revision,
 * giving 0x00040009 and 0x00000384 for that example.
 */
#include "product/dsetup/runtime_version.h"

#include <array>
#include <cstddef>

namespace dsetup {

namespace {

constexpr std::uint32_t kPartLimit = 0xFFFF;

// A decimal part of at most 16 bits; nullopt when empty or not digits.
std::optional<std::uint32_t> ParsePart(std::wstring_view text) {
    // An empty part, as in "4..00.1", fails here, and so does a trailing dot.
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - L'0');
        // The limit is checked after each digit, so the value stays at most 655359 before it is
        // rejected and cannot overflow.
        if (value > kPartLimit) return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<RuntimeVersion> ParseRuntimeVersion(std::wstring_view text) {
    std::array<std::uint32_t, 4> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t dot = text.find(L'.');
        const bool last = i + 1 == parts.size();
        // Each of the first three parts must be followed by a dot, and the last part must have
        // none; "4.09.00" and "4.09.00.09.1" both fail.
        if (last != (dot == std::wstring_view::npos)) return std::nullopt;
        const auto part = ParsePart(text.substr(0, dot));
        if (!part) return std::nullopt;
        parts[i] = *part;
        text = last ? std::wstring_view{} : text.substr(dot + 1);
    }
    return RuntimeVersion{(parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3]};
}

}  // namespace dsetup
