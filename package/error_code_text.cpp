#include "package/error_code_text.h"

#include <cstdint>
#include <cwchar>

#include "package/compress_error.h"

namespace package {

namespace {

std::wstring WithHex8(const wchar_t* prefix, int value) {
    wchar_t text[16];
    std::swprintf(text, sizeof text / sizeof text[0], L"%ls%08X", prefix,
                  static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    return text;
}

}  // namespace

std::wstring ErrorCodeText(const std::error_code& code) {
    if (code.category() == std::system_category()) return WithHex8(L"1:", code.value());
    if (code.category() == std::generic_category()) return WithHex8(L"2:", code.value());
    if (code.category() == compress_category()) return std::to_wstring(code.value());
    return std::to_wstring(static_cast<int>(compress_errc::unexpected_error));
}

}  // namespace package
