// Little-endian writing of the integers and padding that .res files and
// version resources are made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace resbuilder {

inline void PutWord(std::vector<std::byte>& out, std::uint16_t value) {
    out.push_back(static_cast<std::byte>(value & 0xFF));
    out.push_back(static_cast<std::byte>(value >> 8));
}

inline void PutDword(std::vector<std::byte>& out, std::uint32_t value) {
    PutWord(out, static_cast<std::uint16_t>(value & 0xFFFF));
    PutWord(out, static_cast<std::uint16_t>(value >> 16));
}

inline void PadToDword(std::vector<std::byte>& out) {
    while (out.size() % 4 != 0) out.push_back(std::byte{0});
}

}  // namespace resbuilder
