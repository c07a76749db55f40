// Facts about locales: names both ways, texts and numbers, font signature.
#include <cstddef>
#include <string>

#include "platform/error.h"
#include "platform/locale.h"
#include "platform/locale_table.h"

namespace platform {

namespace {

using locale_table::Locale;

constexpr LCTYPE kIgnoredTypeFlags = LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP;

// The known locale of an LCID (after resolving the default locales), or
// nullptr with ERROR_INVALID_PARAMETER.
const Locale* KnownLocale(LCID locale, std::wstring_view* sortSuffix = nullptr) {
    const Locale* found = locale_table::FindByLcid(locale_table::ResolveLocale(locale), sortSuffix);
    if (found == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return found;
}

// Copies a text with its terminating zero the way the system's locale
// functions do: size 0 asks for the size needed.
int CopyOut(std::wstring_view text, wchar_t* out, int size) {
    const int needed = static_cast<int>(text.size()) + 1;
    if (size < 0 || (size > 0 && out == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (size == 0) return needed;
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    text.copy(out, text.size());
    out[text.size()] = L'\0';
    return needed;
}

// The signature as the system hands it out through GetLocaleInfoW: its
// bytes as 16-bit characters, one per wchar_t here, without terminator.
int CopySignatureOut(const LOCALESIGNATURE& signature, wchar_t* out, int size) {
    const DWORD words[] = {signature.lsUsb[0],         signature.lsUsb[1],         signature.lsUsb[2],
                           signature.lsUsb[3],         signature.lsCsbDefault[0],  signature.lsCsbDefault[1],
                           signature.lsCsbSupported[0], signature.lsCsbSupported[1]};
    constexpr int kNeeded = 2 * static_cast<int>(std::size(words));
    if (size < 0 || (size > 0 && out == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (size == 0) return kNeeded;
    if (size < kNeeded) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (std::size_t i = 0; i < std::size(words); ++i) {
        out[2 * i] = static_cast<wchar_t>(words[i] & 0xFFFFu);
        out[2 * i + 1] = static_cast<wchar_t>(words[i] >> 16);
    }
    return kNeeded;
}

std::optional<DWORD> NumberOf(const Locale& locale, LCTYPE type) {
    switch (type) {
    case LOCALE_IDEFAULTANSICODEPAGE: return locale.ansiCodePage;
    case LOCALE_IDEFAULTCODEPAGE: return locale.oemCodePage;
    default: return std::nullopt;
    }
}

}  // namespace

int LCIDToLocaleName(LCID locale, wchar_t* name, int nameSize, DWORD flags) {
    if ((flags & ~LOCALE_ALLOW_NEUTRAL_NAMES) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    std::wstring_view suffix;
    const Locale* found = KnownLocale(locale, &suffix);
    if (found == nullptr) return 0;
    std::wstring text(found->name);
    text += suffix;
    return CopyOut(text, name, nameSize);
}

int GetLocaleInfoW(LCID locale, LCTYPE type, wchar_t* data, int dataSize) {
    const LCTYPE base = type & ~kIgnoredTypeFlags;
    std::wstring_view suffix;
    const Locale* found = KnownLocale(locale, &suffix);
    if (found == nullptr) return 0;
    switch (base) {
    case LOCALE_SNAME: return CopyOut(std::wstring(found->name) + std::wstring(suffix), data, dataSize);
    case LOCALE_SNATIVELANGUAGENAME: return CopyOut(found->nativeLanguage, data, dataSize);
    case LOCALE_SENGLISHLANGUAGENAME: return CopyOut(found->englishLanguage, data, dataSize);
    case LOCALE_FONTSIGNATURE: return CopySignatureOut(locale_table::FontSignature(*found), data, dataSize);
    case LOCALE_IDEFAULTANSICODEPAGE:
    case LOCALE_IDEFAULTCODEPAGE: return CopyOut(std::to_wstring(*NumberOf(*found, base)), data, dataSize);
    default:
        // Numbers in binary form (LOCALE_RETURN_NUMBER) come from GetLocaleInfoNumber.
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
}

std::optional<DWORD> GetLocaleInfoNumber(LCID locale, LCTYPE type) {
    const Locale* found = KnownLocale(locale);
    if (found == nullptr) return std::nullopt;
    const auto number = NumberOf(*found, type & ~(kIgnoredTypeFlags | LOCALE_RETURN_NUMBER));
    if (!number) SetLastError(ERROR_INVALID_FLAGS);
    return number;
}

bool GetLocaleFontSignature(LCID locale, LOCALESIGNATURE* signature) {
    if (signature == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const Locale* found = KnownLocale(locale);
    if (found == nullptr) return false;
    *signature = locale_table::FontSignature(*found);
    return true;
}

}  // namespace platform
