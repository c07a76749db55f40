// Conversions between the text forms the layer meets: wide strings (the
// core's text type), UTF-8 (host file names, settings) and UTF-16LE bytes
// (registry values, resources, files in Windows formats).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Invalid sequences become U+FFFD; nothing throws.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

// UTF-16LE code units to a wide string. Unpaired surrogates are kept as they
// are so that odd registry data round-trips.
std::wstring Utf16ToWide(std::u16string_view utf16);
std::u16string WideToUtf16(std::wstring_view wide);

// UTF-16LE bytes (an odd trailing byte is ignored).
std::wstring Utf16LeBytesToWide(std::span<const std::byte> bytes);
// UTF-16LE bytes of the text, with a terminating zero when asked.
std::vector<std::byte> WideToUtf16LeBytes(std::wstring_view wide, bool terminate);

// Simple case folding used wherever the system compares names without
// regard to case (file names, registry key and value names).
wchar_t FoldCase(wchar_t c);
std::wstring FoldCase(std::wstring_view text);
bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b);

}  // namespace platform

namespace platform {
// Upper case of one character, as the system's CharUpper.
inline wchar_t CharUpperW(wchar_t c) { return FoldCase(c); }
}  // namespace platform
