// Random bytes from the host's cryptographic generator.
#pragma once

#include <cstddef>
#include <span>

namespace platform {

// False when the generator cannot deliver (nothing in the buffer is then
// to be used).
bool GenerateRandom(std::span<std::byte> buffer);

}  // namespace platform
