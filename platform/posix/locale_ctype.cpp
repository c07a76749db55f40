// Character types over Unicode (GetStringTypeW, CT_CTYPE1).
#include <locale.h>
#include <wctype.h>

#include <cwchar>

#include "platform/error.h"
#include "platform/locale.h"

namespace platform {

namespace {

// A fixed Unicode locale, so that the answers never depend on the process's
// locale or on which locales the host has installed.
locale_t UnicodeLocale() {
    static const locale_t locale = [] {
        locale_t found = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (found == static_cast<locale_t>(nullptr)) {
            found = ::newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
        }
        return found;
    }();
    return locale;
}

// The host's classes leave out the no-break spaces and count the line and
// paragraph separators as controls; the system's list is explicit.
bool IsSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Blanks are the tab and the space separators (not the line breaks).
bool IsBlank(char32_t c) {
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool IsHexDigit(char32_t c) {
    auto in = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
    // ASCII and the full-width forms.
    return in(U'0', U'9') || in(U'A', U'F') || in(U'a', U'f') || in(0xFF10, 0xFF19) || in(0xFF21, 0xFF26) ||
           in(0xFF41, 0xFF46);
}

// First code points of the runs of ten decimal digits of the Basic
// Multilingual Plane; the host counts most of them as letters.
constexpr char32_t kDigitRuns[] = {
    0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6, 0x0C66, 0x0CE6,
    0x0D66, 0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80,
    0x1A90, 0x1B50, 0x1BB0, 0x1C40, 0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0,
    0xFF10,
};

bool IsDecimalDigit(char32_t c) {
    for (const char32_t first : kDigitRuns) {
        if (c >= first && c < first + 10) return true;
    }
    return false;
}

WORD SpaceType(char32_t c) {
    WORD type = C1_SPACE | C1_DEFINED;
    if (IsBlank(c)) type |= C1_BLANK;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) type |= C1_CNTRL;
    return type;
}

WORD CharType(wchar_t ch) {
    const auto c = static_cast<char32_t>(ch);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    if (IsSpace(c)) return SpaceType(c);

    WORD type = 0;
    if (IsDecimalDigit(c)) {
        type = C1_DIGIT;
    } else if (const locale_t locale = UnicodeLocale(); locale != static_cast<locale_t>(nullptr)) {
        const auto w = static_cast<wint_t>(c);
        if (::iswupper_l(w, locale)) type |= C1_UPPER;
        if (::iswlower_l(w, locale)) type |= C1_LOWER;
        if (::iswalpha_l(w, locale)) type |= C1_ALPHA;
        if (::iswpunct_l(w, locale)) type |= C1_PUNCT;
        if (::iswcntrl_l(w, locale)) type |= C1_CNTRL;
        if (type != 0 || ::iswprint_l(w, locale)) type |= C1_DEFINED;
    }
    if (IsHexDigit(c)) type |= C1_XDIGIT;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) type |= C1_CNTRL;
    if (type != 0) type |= C1_DEFINED;
    return type;
}

}  // namespace

bool GetStringTypeW(DWORD infoType, const wchar_t* source, int count, WORD* charTypes) {
    if (infoType != CT_CTYPE1) {
        // Bidirectional and text-processing types are not provided.
        SetLastError(infoType == CT_CTYPE2 || infoType == CT_CTYPE3 ? ERROR_NOT_SUPPORTED : ERROR_INVALID_FLAGS);
        return false;
    }
    if (source == nullptr || charTypes == nullptr || count == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // A negative count means a zero-terminated text, the terminator included.
    const std::size_t length = count < 0 ? std::wcslen(source) + 1 : static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < length; ++i) charTypes[i] = CharType(source[i]);
    return true;
}

}  // namespace platform
