// The CRC-32 of IEEE 802.3 and zlib (polynomial 0x04C11DB7 bit-reflected,
// initial value 0xFFFFFFFF, final value complemented), computed piece by
// piece as a file is read.
#pragma once

#include <cstdint>
#include <span>

namespace package {

class Crc32 {
public:
    // previous: the CRC of the bytes before the ones still to come (0: none).
    explicit Crc32(std::uint32_t previous = 0) : state_(~previous) {}

    void Update(std::span<const std::byte> bytes);
    std::uint32_t Value() const { return ~state_; }

private:
    std::uint32_t state_;
};

}  // namespace package
