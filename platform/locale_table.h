// The locales the layer knows: their identifiers, names, code pages, native
// language names and scripts. Private to the layer's locale services.
#pragma once

#include <span>
#include <string_view>

#include "platform/locale.h"

namespace platform::locale_table {

// The writing system of a locale's language; it decides the font signature.
enum class Script {
    Latin,
    Vietnamese,  // Latin with the extended letters and combining marks
    Greek,
    Cyrillic,
    Hebrew,
    Arabic,
    Devanagari,
    Thai,
    Japanese,
    Chinese,
    Korean,
};

struct Locale {
    LCID lcid;
    std::wstring_view name;             // "de-DE"; empty for the invariant locale
    UINT ansiCodePage;                  // 0 for a locale that has Unicode text only
    UINT oemCodePage;                   // 1 (CP_OEMCP) for a locale that has Unicode text only
    std::wstring_view nativeLanguage;   // "Deutsch"
    std::wstring_view englishLanguage;  // "German"
    Script script;
    bool mainOfLanguage;                // the locale a bare language name ("de") stands for
};

std::span<const Locale> All();

// The locale of an LCID. A sort identifier other than 0 is accepted only for
// the sort orders the table knows (de-DE_phoneb, ...); sortSuffix then names
// it ("_phoneb"), else it is empty.
const Locale* FindByLcid(LCID lcid, std::wstring_view* sortSuffix = nullptr);

// The locale of a system locale name ("de-DE", "de-de", "de-DE_phoneb"),
// compared without regard to case; *lcid receives the LCID including the
// sort identifier. Nullptr for an unknown name.
const Locale* FindByName(std::wstring_view name, LCID* lcid = nullptr);

// The main locale of a language ("de" -> de-DE), nullptr when unknown.
const Locale* MainLocaleOfLanguage(std::wstring_view language);

// The language part of a locale name: "de" for "de-DE", "sr" for "sr-Latn-RS".
std::wstring_view LanguageOf(std::wstring_view name);

bool IsRightToLeft(Script script);
LOCALESIGNATURE FontSignature(const Locale& locale);

// LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT and LOCALE_NEUTRAL become the
// user's locale; other values pass unchanged. Reads the machine's settings,
// so it must never be reached while the settings themselves are computed.
LCID ResolveLocale(LCID lcid);

}  // namespace platform::locale_table
