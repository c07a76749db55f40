// Facts about locales from the system: names, texts, numbers and the font
// signature.
#include <cstddef>
#include <optional>

#include "platform/error.h"
#include "platform/locale.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

// LOCALE_FONTSIGNATURE comes as the structure's bytes in 16-bit units:
// eight 32-bit words, low half first.
constexpr int kSignatureUnits = 16;

DWORD WordAt(const wchar_t (&units)[kSignatureUnits], std::size_t index) {
    return static_cast<DWORD>(units[2 * index]) | (static_cast<DWORD>(units[2 * index + 1]) << 16);
}

}  // namespace

int LCIDToLocaleName(LCID locale, wchar_t* name, int nameSize, DWORD flags) {
    return ::LCIDToLocaleName(locale, name, nameSize, flags);
}

int GetLocaleInfoW(LCID locale, LCTYPE type, wchar_t* data, int dataSize) {
    return ::GetLocaleInfoW(locale, type, data, dataSize);
}

std::optional<DWORD> GetLocaleInfoNumber(LCID locale, LCTYPE type) {
    // The system writes the number as one DWORD over two characters.
    ::DWORD value = 0;
    constexpr int kUnits = static_cast<int>(sizeof value / sizeof(wchar_t));
    if (::GetLocaleInfoW(locale, type | LOCALE_RETURN_NUMBER, reinterpret_cast<wchar_t*>(&value), kUnits) == 0) {
        return std::nullopt;
    }
    return static_cast<DWORD>(value);
}

bool GetLocaleFontSignature(LCID locale, LOCALESIGNATURE* signature) {
    if (signature == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    wchar_t units[kSignatureUnits] = {};
    const int written = ::GetLocaleInfoW(locale, LOCALE_FONTSIGNATURE, units, kSignatureUnits);
    if (written == 0) return false;
    if (written != kSignatureUnits) {
        ::SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    for (std::size_t i = 0; i < 4; ++i) signature->lsUsb[i] = WordAt(units, i);
    signature->lsCsbDefault[0] = WordAt(units, 4);
    signature->lsCsbDefault[1] = WordAt(units, 5);
    signature->lsCsbSupported[0] = WordAt(units, 6);
    signature->lsCsbSupported[1] = WordAt(units, 7);
    return true;
}

}  // namespace platform
