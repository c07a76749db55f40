#include "platform/locale_table.h"

#include <array>

#include "platform/text.h"

namespace platform::locale_table {

namespace {

using enum Script;

// Native names are those the system gives as LOCALE_SNATIVELANGUAGENAME.
constexpr std::array kLocales = std::to_array<Locale>({
    {0x007F, L"", 1252, 437, L"Invariant Language", L"Invariant Language", Latin, false},
    {0x0401, L"ar-SA", 1256, 720, L"\u0627\u0644\u0639\u0631\u0628\u064a\u0629", L"Arabic", Arabic, true},
    {0x0402, L"bg-BG", 1251, 866, L"\u0431\u044a\u043b\u0433\u0430\u0440\u0441\u043a\u0438", L"Bulgarian", Cyrillic, true},
    {0x0404, L"zh-TW", 950, 950, L"\u4e2d\u6587(\u7e41\u9ad4)", L"Chinese (Traditional)", Chinese, false},
    {0x0405, L"cs-CZ", 1250, 852, L"\u010de\u0161tina", L"Czech", Latin, true},
    {0x0406, L"da-DK", 1252, 850, L"dansk", L"Danish", Latin, true},
    {0x0407, L"de-DE", 1252, 850, L"Deutsch", L"German", Latin, true},
    {0x0408, L"el-GR", 1253, 737, L"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac", L"Greek", Greek, true},
    {0x0409, L"en-US", 1252, 437, L"English", L"English", Latin, true},
    {0x040A, L"es-ES_tradnl", 1252, 850, L"espa\u00f1ol", L"Spanish", Latin, false},
    {0x040B, L"fi-FI", 1252, 850, L"suomi", L"Finnish", Latin, true},
    {0x040C, L"fr-FR", 1252, 850, L"fran\u00e7ais", L"French", Latin, true},
    {0x040D, L"he-IL", 1255, 862, L"\u05e2\u05d1\u05e8\u05d9\u05ea", L"Hebrew", Hebrew, true},
    {0x040E, L"hu-HU", 1250, 852, L"magyar", L"Hungarian", Latin, true},
    {0x0410, L"it-IT", 1252, 850, L"italiano", L"Italian", Latin, true},
    {0x0411, L"ja-JP", 932, 932, L"\u65e5\u672c\u8a9e", L"Japanese", Japanese, true},
    {0x0412, L"ko-KR", 949, 949, L"\ud55c\uad6d\uc5b4", L"Korean", Korean, true},
    {0x0413, L"nl-NL", 1252, 850, L"Nederlands", L"Dutch", Latin, true},
    {0x0414, L"nb-NO", 1252, 850, L"norsk (bokm\u00e5l)", L"Norwegian (Bokm\u00e5l)", Latin, true},
    {0x0415, L"pl-PL", 1250, 852, L"polski", L"Polish", Latin, true},
    {0x0416, L"pt-BR", 1252, 850, L"portugu\u00eas", L"Portuguese", Latin, true},
    {0x0418, L"ro-RO", 1250, 852, L"rom\u00e2n\u0103", L"Romanian", Latin, true},
    {0x0419, L"ru-RU", 1251, 866, L"\u0440\u0443\u0441\u0441\u043a\u0438\u0439", L"Russian", Cyrillic, true},
    {0x041A, L"hr-HR", 1250, 852, L"hrvatski", L"Croatian", Latin, true},
    {0x041B, L"sk-SK", 1250, 852, L"sloven\u010dina", L"Slovak", Latin, true},
    {0x041D, L"sv-SE", 1252, 850, L"svenska", L"Swedish", Latin, true},
    {0x041E, L"th-TH", 874, 874, L"\u0e44\u0e17\u0e22", L"Thai", Thai, true},
    {0x041F, L"tr-TR", 1254, 857, L"T\u00fcrk\u00e7e", L"Turkish", Latin, true},
    {0x0420, L"ur-PK", 1256, 720, L"\u0627\u0631\u062f\u0648", L"Urdu", Arabic, true},
    {0x0421, L"id-ID", 1252, 850, L"Indonesia", L"Indonesian", Latin, true},
    {0x0422, L"uk-UA", 1251, 866, L"\u0443\u043a\u0440\u0430\u0457\u043d\u0441\u044c\u043a\u0430", L"Ukrainian", Cyrillic, true},
    {0x0424, L"sl-SI", 1250, 852, L"sloven\u0161\u010dina", L"Slovenian", Latin, true},
    {0x0425, L"et-EE", 1257, 775, L"eesti", L"Estonian", Latin, true},
    {0x0426, L"lv-LV", 1257, 775, L"latvie\u0161u", L"Latvian", Latin, true},
    {0x0427, L"lt-LT", 1257, 775, L"lietuvi\u0173", L"Lithuanian", Latin, true},
    {0x0429, L"fa-IR", 1256, 720, L"\u0641\u0627\u0631\u0633\u06cc", L"Persian", Arabic, true},
    {0x042A, L"vi-VN", 1258, 1258, L"Ti\u1ebfng Vi\u1ec7t", L"Vietnamese", Vietnamese, true},
    {0x0439, L"hi-IN", 0, 1, L"\u0939\u093f\u0902\u0926\u0940", L"Hindi", Devanagari, true},
    {0x0804, L"zh-CN", 936, 936, L"\u4e2d\u6587(\u7b80\u4f53)", L"Chinese (Simplified)", Chinese, true},
    {0x0807, L"de-CH", 1252, 850, L"Deutsch", L"German", Latin, false},
    {0x0809, L"en-GB", 1252, 850, L"English", L"English", Latin, false},
    {0x080A, L"es-MX", 1252, 850, L"espa\u00f1ol", L"Spanish", Latin, false},
    {0x080C, L"fr-BE", 1252, 850, L"fran\u00e7ais", L"French", Latin, false},
    {0x0810, L"it-CH", 1252, 850, L"italiano", L"Italian", Latin, false},
    {0x0813, L"nl-BE", 1252, 850, L"Nederlands", L"Dutch", Latin, false},
    {0x0816, L"pt-PT", 1252, 850, L"portugu\u00eas", L"Portuguese", Latin, false},
    {0x081A, L"sr-Latn-CS", 1250, 852, L"srpski", L"Serbian (Latin)", Latin, false},
    {0x0C04, L"zh-HK", 950, 950, L"\u4e2d\u6587(\u7e41\u9ad4)", L"Chinese (Traditional)", Chinese, false},
    {0x0C07, L"de-AT", 1252, 850, L"Deutsch", L"German", Latin, false},
    {0x0C0A, L"es-ES", 1252, 850, L"espa\u00f1ol", L"Spanish", Latin, true},
    {0x0C0C, L"fr-CA", 1252, 863, L"fran\u00e7ais", L"French", Latin, false},
    {0x0C1A, L"sr-Cyrl-CS", 1251, 855, L"\u0441\u0440\u043f\u0441\u043a\u0438", L"Serbian (Cyrillic)", Cyrillic, false},
    {0x1004, L"zh-SG", 936, 936, L"\u4e2d\u6587(\u7b80\u4f53)", L"Chinese (Simplified)", Chinese, false},
    {0x100C, L"fr-CH", 1252, 850, L"fran\u00e7ais", L"French", Latin, false},
    {0x1404, L"zh-MO", 950, 950, L"\u4e2d\u6587(\u7e41\u9ad4)", L"Chinese (Traditional)", Chinese, false},
    {0x241A, L"sr-Latn-RS", 1250, 852, L"srpski", L"Serbian (Latin)", Latin, true},
    {0x281A, L"sr-Cyrl-RS", 1251, 855, L"\u0441\u0440\u043f\u0441\u043a\u0438", L"Serbian (Cyrillic)", Cyrillic, false},
});

// Alternative sort orders: the sort identifier is the LCID's bits 16-19.
struct SortOrder {
    LANGID language;
    WORD sortId;
    std::wstring_view suffix;
};

constexpr std::array kSortOrders = std::to_array<SortOrder>({
    {0x0407, 1, L"_phoneb"},
    {0x040E, 1, L"_technl"},
    {0x0404, 3, L"_pronun"},
    {0x0404, 4, L"_radstr"},
    {0x0411, 4, L"_radstr"},
    {0x0804, 2, L"_stroke"},
    {0x0C04, 4, L"_radstr"},
    {0x1004, 2, L"_stroke"},
    {0x1404, 2, L"_stroke"},
    {0x1404, 4, L"_radstr"},
});

constexpr WORD SortIdOf(LCID lcid) { return static_cast<WORD>((lcid >> 16) & 0xF); }

const Locale* FindExact(LCID lcid) {
    for (const Locale& locale : kLocales) {
        if (locale.lcid == lcid) return &locale;
    }
    return nullptr;
}

// Code page bit fields: ANSI code pages in the first word, OEM code pages in
// bits 48-63 (the second word's upper half).
DWORD AnsiCodePageBit(UINT codePage) {
    switch (codePage) {
    case 1252: return 1u << 0;
    case 1250: return 1u << 1;
    case 1251: return 1u << 2;
    case 1253: return 1u << 3;
    case 1254: return 1u << 4;
    case 1255: return 1u << 5;
    case 1256: return 1u << 6;
    case 1257: return 1u << 7;
    case 1258: return 1u << 8;
    case 874: return 1u << 16;
    case 932: return 1u << 17;
    case 936: return 1u << 18;
    case 949: return 1u << 19;
    case 950: return 1u << 20;
    default: return 0;
    }
}

DWORD OemCodePageBit(UINT codePage) {
    switch (codePage) {
    case 863: return 1u << (52 - 32);
    case 862: return 1u << (53 - 32);
    case 866: return 1u << (49 - 32);
    case 857: return 1u << (56 - 32);
    case 855: return 1u << (57 - 32);
    case 852: return 1u << (58 - 32);
    case 775: return 1u << (59 - 32);
    case 737: return 1u << (60 - 32);
    case 850: return 1u << (62 - 32);
    case 437: return 1u << (63 - 32);
    default: return 0;
    }
}

// Unicode subset bits (numbered as in the OpenType OS/2 table) per script.
void SetUnicodeSubsets(Script script, DWORD (&usb)[4]) {
    auto set = [&usb](unsigned bit) { usb[bit / 32] |= 1u << (bit % 32); };
    set(0);  // Basic Latin: every locale writes digits and ASCII punctuation
    switch (script) {
    case Latin:
        for (unsigned bit : {1u, 2u, 3u}) set(bit);
        break;
    case Vietnamese:
        for (unsigned bit : {1u, 2u, 3u, 6u, 29u}) set(bit);
        break;
    case Greek:
        for (unsigned bit : {1u, 7u}) set(bit);
        break;
    case Cyrillic:
        for (unsigned bit : {1u, 9u}) set(bit);
        break;
    case Hebrew:
        for (unsigned bit : {1u, 11u}) set(bit);
        break;
    case Arabic:
        for (unsigned bit : {1u, 13u, 63u, 67u}) set(bit);
        break;
    case Devanagari:
        set(15);
        break;
    case Thai:
        set(24);
        break;
    case Japanese:
        for (unsigned bit : {48u, 49u, 50u, 59u, 68u}) set(bit);
        break;
    case Chinese:
        for (unsigned bit : {48u, 59u, 68u}) set(bit);
        break;
    case Korean:
        for (unsigned bit : {28u, 48u, 52u, 56u, 59u, 68u}) set(bit);
        break;
    }
}

}  // namespace

std::span<const Locale> All() { return kLocales; }

const Locale* FindByLcid(LCID lcid, std::wstring_view* sortSuffix) {
    if (sortSuffix != nullptr) *sortSuffix = {};
    if ((lcid & 0xFFF00000u) != 0) return nullptr;  // reserved bits
    const WORD sortId = SortIdOf(lcid);
    const LANGID language = LANGIDFROMLCID(lcid);
    if (sortId == 0) return FindExact(language);
    for (const SortOrder& order : kSortOrders) {
        if (order.language == language && order.sortId == sortId) {
            if (sortSuffix != nullptr) *sortSuffix = order.suffix;
            return FindExact(language);
        }
    }
    return nullptr;
}

const Locale* FindByName(std::wstring_view name, LCID* lcid) {
    for (const Locale& locale : kLocales) {
        if (EqualsIgnoreCase(locale.name, name)) {
            if (lcid != nullptr) *lcid = locale.lcid;
            return &locale;
        }
    }
    for (const SortOrder& order : kSortOrders) {
        const Locale* locale = FindExact(order.language);
        if (locale == nullptr || name.size() != locale->name.size() + order.suffix.size()) continue;
        if (EqualsIgnoreCase(name.substr(0, locale->name.size()), locale->name) &&
            EqualsIgnoreCase(name.substr(locale->name.size()), order.suffix)) {
            if (lcid != nullptr) *lcid = MAKELCID(order.language, order.sortId);
            return locale;
        }
    }
    return nullptr;
}

std::wstring_view LanguageOf(std::wstring_view name) { return name.substr(0, name.find_first_of(L"-_")); }

const Locale* MainLocaleOfLanguage(std::wstring_view language) {
    if (language.empty()) return nullptr;
    for (const Locale& locale : kLocales) {
        if (locale.mainOfLanguage && EqualsIgnoreCase(LanguageOf(locale.name), language)) return &locale;
    }
    return nullptr;
}

bool IsRightToLeft(Script script) { return script == Hebrew || script == Arabic; }

LOCALESIGNATURE FontSignature(const Locale& locale) {
    LOCALESIGNATURE signature{};
    SetUnicodeSubsets(locale.script, signature.lsUsb);
    signature.lsUsb[3] |= 1u << 31;  // always set in a locale signature
    if (IsRightToLeft(locale.script)) signature.lsUsb[3] |= 1u << 27;

    signature.lsCsbDefault[0] = AnsiCodePageBit(locale.ansiCodePage);
    signature.lsCsbDefault[1] = OemCodePageBit(locale.oemCodePage);
    signature.lsCsbSupported[0] = signature.lsCsbDefault[0];
    signature.lsCsbSupported[1] = signature.lsCsbDefault[1];
    // Every locale with an ANSI code page can also be written in Latin 1.
    if (locale.ansiCodePage != 0) signature.lsCsbSupported[0] |= AnsiCodePageBit(1252);
    return signature;
}

}  // namespace platform::locale_table
