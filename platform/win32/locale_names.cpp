// Locale names: the system's ("de-DE") both ways, and the names the C
// runtime's setlocale takes ("German_Germany.1252").
#include <optional>
#include <string>

#include "platform/locale.h"
#include "platform/win32/windows_api.h"

#include <locale.h>

namespace platform {

namespace {

// What the system answers for a well-formed name it has no LCID for.
constexpr LCID kCustomUnspecified = 0x1000;
constexpr int kInfoLength = 128;

LCID KnownLcid(const std::wstring& name, DWORD flags) {
    const LCID lcid = ::LocaleNameToLCID(name.c_str(), flags);
    return lcid == kCustomUnspecified ? 0 : lcid;
}

// A locale text in plain ASCII without the runtime's separators; nullopt
// when the system has none or it is not such a text.
std::optional<std::string> PlainText(LCID lcid, LCTYPE type) {
    wchar_t text[kInfoLength] = {};
    const int written = ::GetLocaleInfoW(lcid, type, text, kInfoLength);
    if (written <= 1) return std::nullopt;
    std::string plain;
    for (int i = 0; i < written - 1; ++i) {
        const wchar_t c = text[i];
        if (c < 0x20 || c > 0x7E || c == L'_' || c == L'.') return std::nullopt;
        plain += static_cast<char>(c);
    }
    return plain;
}

// The English name when it is plain, else the three-letter abbreviation;
// the runtime knows both.
std::optional<std::string> RuntimePart(LCID lcid, LCTYPE englishName, LCTYPE abbreviation) {
    if (auto name = PlainText(lcid, englishName)) return name;
    return PlainText(lcid, abbreviation);
}

}  // namespace

LCID LocaleNameToLCID(std::wstring_view name, DWORD flags) { return KnownLcid(std::wstring(name), flags); }

std::string RuntimeLocaleName(std::wstring_view systemLocaleName) {
    // The empty name is the invariant locale, which the runtime has as "C".
    if (systemLocaleName.empty()) return {};
    const LCID lcid = KnownLcid(std::wstring(systemLocaleName), 0);
    if (lcid == 0) return {};
    ::DWORD codePage = 0;
    constexpr int kUnits = static_cast<int>(sizeof codePage / sizeof(wchar_t));
    if (::GetLocaleInfoW(lcid, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                         reinterpret_cast<wchar_t*>(&codePage), kUnits) == 0 ||
        codePage == 0) {
        // A locale with Unicode text only has no ANSI code page for the runtime.
        return {};
    }
    const auto language = RuntimePart(lcid, LOCALE_SENGLISHLANGUAGENAME, LOCALE_SABBREVLANGNAME);
    const auto country = RuntimePart(lcid, LOCALE_SENGLISHCOUNTRYNAME, LOCALE_SABBREVCTRYNAME);
    if (!language || !country) return {};
    return *language + "_" + *country + "." + std::to_string(codePage);
}

void UseProcessWideRuntimeLocale() {
    // The runtime can keep a locale per thread; the installer sets one for
    // the whole process.
    static_cast<void>(::_configthreadlocale(_DISABLE_PER_THREAD_LOCALE));
}

}  // namespace platform
