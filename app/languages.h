// Languages of the installer and of the product: the fixed language indexes
// shared with the product (recorded as "QuLanguage"), their properties, and
// the one process-wide current language that selects the installer's texts.
#pragma once

#include <string>

#include "platform/locale.h"
#include "platform/resources.h"
#include "platform/types.h"

namespace app {

// Language indexes that other parts name directly.
inline constexpr int kFrench = 0;
inline constexpr int kEnglish = 1;
inline constexpr int kGerman = 2;
inline constexpr int kPolish = 15;
inline constexpr int kHebrew = 16;

inline constexpr int kLanguageCount = 21;

// The languages the product offers: bit n for language n.
inline constexpr platform::DWORD kProductLanguageMask = 0x1BDEBF;

// The locale of a language; 1036 (French) for an index outside the table.
platform::LCID LanguageLcid(int language);
// The string-table block that holds the language's texts (text N of block b
// is string resource 1000 * b + N); 1 (French) outside the table.
unsigned LanguageBlock(int language);

bool IsProductLanguage(int language);
// Whether the installer has its own texts in the language (indexes 0..20).
bool HasInstallerTexts(int language);

// The language for the user's default language identifier, restricted to the
// languages of mask (0: the current record's offered mask); English when the
// user's language is not offered and English is, else French.
int DefaultLanguage(platform::DWORD mask);

// Whether the language is written right to left.
bool IsRightToLeft(int language);

// The language's own name for itself, first character upper-cased ("Deutsch");
// empty when the system has none.
std::wstring LanguageName(int language);

// The locale used for a language: the user's own locale when it is the same
// language and sublanguage (so regional settings are kept), else the
// language's table locale.
platform::LCID LocaleForLanguage(int language);

// The process-wide current language.
struct LanguageRecord {
    platform::DWORD offeredMask = 1;  // languages DefaultLanguage(0) may return
    int language = kFrench;
    platform::LCID locale = 1036;
    platform::UINT codePage = 1252;   // ANSI code page of the locale
    platform::HMODULE resourceModule = nullptr;  // nullptr: the installer's own file
    bool rightToLeft = false;
};

// The record, created on first use with French (which also makes the
// runtime locale process-wide, applies French to it and sets the thread
// locale).
const LanguageRecord& CurrentLanguage();

// Makes the language current; the runtime locale follows when it changes.
void SetLanguage(int language);

}  // namespace app
