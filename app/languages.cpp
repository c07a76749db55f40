#include "app/languages.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace app {

namespace {

using platform::DWORD;
using platform::LCID;
using platform::WORD;

struct LanguageRow {
    LCID lcid;
    unsigned block;
    bool installerTexts;
    WORD primaryLanguage;  // primary language of the user's locale that selects it
};

// Indexed by language index. Which languages the product offers is the
// separate mask kProductLanguageMask.
constexpr std::array<LanguageRow, kLanguageCount> kLanguages{{
    {1036, 1, true, 0x0C},   // 0 French
    {1033, 2, true, 0x09},   // 1 English
    {1031, 3, true, 0x07},   // 2 German
    {3082, 4, true, 0x0A},   // 3 Spanish
    {2070, 5, true, 0x16},   // 4 Portuguese
    {1043, 7, false, 0x13},  // 5 Dutch
    {1030, 8, false, 0x06},  // 6 Danish
    {1055, 9, true, 0x1F},   // 7 Turkish
    {1026, 11, false, 0x02}, // 8 Bulgarian
    {1048, 12, true, 0x18},  // 9 Romanian
    {2052, 10, false, 0x04}, // 10 Chinese, simplified
    {1040, 6, true, 0x10},   // 11 Italian
    {1029, 13, true, 0x05},  // 12 Czech
    {1044, 14, false, 0x14}, // 13 Norwegian
    {1032, 15, false, 0x08}, // 14 Greek
    {1045, 16, false, 0x15}, // 15 Polish
    {1037, 17, false, 0x0D}, // 16 Hebrew
    {1066, 18, false, 0x2A}, // 17 Vietnamese
    {1041, 19, false, 0x11}, // 18 Japanese
    {1038, 20, true, 0x0E},  // 19 Hungarian
    {2074, 21, false, 0x1A}, // 20 Serbian, Latin
}};

constexpr int kChinese = 10;
constexpr WORD kPrimaryChinese = 0x04;

bool InTable(int language) { return language >= 0 && language < kLanguageCount; }

bool InMask(DWORD mask, int language) { return InTable(language) && ((mask >> language) & 1u) != 0; }

// Only the simplified variants (PRC, Singapore) of Chinese select the
// simplified-Chinese language; the others count as unknown languages.
std::optional<int> LanguageForUserLanguage(platform::LANGID langId) {
    const WORD primary = platform::PRIMARYLANGID(langId);
    const WORD sub = platform::SUBLANGID(langId);
    if (primary == kPrimaryChinese) {
        if (sub == 2 || sub == 4) return kChinese;
        return std::nullopt;
    }
    for (int i = 0; i < kLanguageCount; ++i) {
        if (kLanguages[static_cast<std::size_t>(i)].primaryLanguage == primary) return i;
    }
    return std::nullopt;
}

// Upper-cases the first character; a surrogate pair (where wchar_t holds
// UTF-16) is left as it is rather than split.
void UpperCaseFirst(std::wstring& text) {
    if (text.empty()) return;
    if constexpr (sizeof(wchar_t) == 2) {
        const auto unit = static_cast<unsigned>(text[0]);
        if (unit >= 0xD800 && unit <= 0xDFFF) return;
    }
    text[0] = platform::CharUpperW(text[0]);
}

}  // namespace

LCID LanguageLcid(int language) {
    return InTable(language) ? kLanguages[static_cast<std::size_t>(language)].lcid : 1036;
}

unsigned LanguageBlock(int language) {
    return InTable(language) ? kLanguages[static_cast<std::size_t>(language)].block : 1;
}

bool IsProductLanguage(int language) { return InMask(kProductLanguageMask, language); }

bool HasInstallerTexts(int language) {
    return InTable(language) && kLanguages[static_cast<std::size_t>(language)].installerTexts;
}

int DefaultLanguage(DWORD mask) {
    if (mask == 0) mask = CurrentLanguage().offeredMask;
    const std::optional<int> found = LanguageForUserLanguage(platform::GetUserDefaultLangID());
    if (found && InMask(mask, *found)) return *found;
    return InMask(mask, kEnglish) ? kEnglish : kFrench;
}

LCID LocaleForLanguage(int language) {
    const LCID table = LanguageLcid(language);
    const LCID user = platform::GetUserDefaultLCID();
    return (user & 0xFFFFu) == table ? user : table;
}

bool IsRightToLeft(int language) {
    // Bit 27 of the fourth Unicode-subset word marks right-to-left layout.
    constexpr platform::DWORD kRightToLeftBit = 1u << 27;
    platform::LOCALESIGNATURE signature{};
    if (!platform::GetLocaleFontSignature(LanguageLcid(language), &signature)) return language == kHebrew;
    return (signature.lsUsb[3] & kRightToLeftBit) != 0;
}

std::wstring LanguageName(int language) {
    const LCID locale = LocaleForLanguage(language);
    const int size = platform::GetLocaleInfoW(locale, platform::LOCALE_SNATIVELANGUAGENAME, nullptr, 0);
    if (size <= 0) return {};
    std::vector<wchar_t> buffer(static_cast<std::size_t>(size), L'\0');
    const int written = platform::GetLocaleInfoW(locale, platform::LOCALE_SNATIVELANGUAGENAME, buffer.data(), size);
    if (written <= 0) return {};
    std::wstring_view text(buffer.data(), std::min(buffer.size(), static_cast<std::size_t>(written)));
    std::wstring name(text.substr(0, text.find(L'\0')));
    UpperCaseFirst(name);
    return name;
}

}  // namespace app
