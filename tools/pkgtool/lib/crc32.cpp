// The CRC-32 of IEEE 802.3 and zlib: polynomial 0x04C11DB7 processed
// bit-reflected (0xEDB88320), initial value and final value complemented.

#include <array>

#include "tools/pkgtool/lib/package_writer.h"

namespace pkgwriter {

namespace {

constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320u;

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1u) != 0 ? kReflectedPolynomial ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

// crc is the CRC of the bytes before these (0 for none), so a file can be
// checksummed chunk by chunk.
std::uint32_t Crc32(std::span<const std::byte> bytes, std::uint32_t crc) {
    std::uint32_t c = ~crc;
    for (const std::byte b : bytes) c = kTable[(c ^ static_cast<std::uint32_t>(b)) & 0xFFu] ^ (c >> 8);
    return ~c;
}

}  // namespace pkgwriter
