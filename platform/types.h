// Basic integer types and limits of the system layer. The names follow the
// Windows conventions the core is written against; the definitions are ours.
#pragma once

#include <cstdint>

namespace platform {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONGLONG = std::uint64_t;
using HRESULT = std::int32_t;
using LANGID = std::uint16_t;
using LCID = std::uint32_t;

// Length of the fixed path buffers the shell path functions work in.
inline constexpr DWORD MAX_PATH = 260;

}  // namespace platform
