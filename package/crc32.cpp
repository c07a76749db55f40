#include "package/crc32.h"

#include <array>
#include <cstddef>

namespace package {

namespace {

constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320u;

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        std::uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit) value = (value & 1u) != 0 ? (value >> 1) ^ kReflectedPolynomial : value >> 1;
        table[i] = value;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

void Crc32::Update(std::span<const std::byte> bytes) {
    std::uint32_t state = state_;
    for (const std::byte b : bytes) state = kTable[(state ^ static_cast<std::uint32_t>(b)) & 0xFFu] ^ (state >> 8);
    state_ = state;
}

}  // namespace package
