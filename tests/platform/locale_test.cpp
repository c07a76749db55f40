// Locale services: user settings, the locale table, names both ways,
// character types, code-page conversion; and the random generator.

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/locale.h"
#include "platform/locale_table.h"
#include "platform/random.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wine.h"

namespace {

using namespace platform;
using testing_support::MachineTest;

// A failed ASSERT_TRUE inside a void helper returns only from the helper, so the calling test
// carries on. The streamed name tells which setting could not be stored.
void Set(const char* name, const char* value) { ASSERT_TRUE(MachineTest::setSetting(name, value)) << name; }

// The first call asks for the size, which counts the terminator. The buffer is sized by it, and
// the terminator is popped off after the second call. Any failure or size mismatch returns
// "<failed>", which no expected value equals, so a failure shows up as a readable mismatch rather
// than a crash.
std::wstring LocaleText(LCID locale, LCTYPE type) {
    const int size = GetLocaleInfoW(locale, type, nullptr, 0);
    if (size <= 0) return L"<failed>";
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    if (GetLocaleInfoW(locale, type, text.data(), size) != size) return L"<failed>";
    text.pop_back();
    return text;
}

// Uses the same "<failed>" convention. The buffer of LOCALE_NAME_MAX_LENGTH holds any name with
// its terminator, and the return copies up to that terminator.
std::wstring NameOf(LCID locale) {
    std::array<wchar_t, LOCALE_NAME_MAX_LENGTH> name{};
    if (LCIDToLocaleName(locale, name.data(), static_cast<int>(name.size()), 0) <= 0) return L"<failed>";
    return name.data();
}

// The thread's locale is per thread: run each such check on a thread of its
// own so that nothing leaks into later tests.
template <typename Body>
void OnFreshThread(Body body) {
    // Joining before return makes every expectation on the thread finish before the test moves on.
    // A fatal assertion there ends only the thread's lambda.
    std::thread thread(body);
    thread.join();
}

// ---- user settings and the thread's locale ----

class UserLocaleTest : public MachineTest {};

// The system default language follows user.langid as well. The user LCID keeps its sort-order
// bits, giving 0x10407 rather than 0x0407.
TEST_F(UserLocaleTest, DefaultsComeFromTheMachineSettings) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    Set("user.langid", "0x0407");
    Set("user.lcid", "0x10407");
    Set("system.acp", "1250");
    EXPECT_EQ(GetUserDefaultLangID(), 0x0407);
    EXPECT_EQ(GetSystemDefaultLangID(), 0x0407);
    EXPECT_EQ(GetUserDefaultLCID(), 0x10407u);
    EXPECT_EQ(GetACP(), 1250u);
}

// 0x040C is fr-FR (1036 in kLocales), so each alias gives its name, its native name and ANSI code
// page 1252.
TEST_F(UserLocaleTest, DefaultLocaleNamesResolveToTheUsersLocale) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    Set("user.lcid", "0x040C");
    for (const LCID alias : {LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT}) {
        EXPECT_EQ(NameOf(alias), L"fr-FR") << alias;
        EXPECT_EQ(LocaleText(alias, LOCALE_SNATIVELANGUAGENAME), L"fran\u00e7ais") << alias;
        EXPECT_EQ(GetLocaleInfoNumber(alias, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER), 1252u);
    }
}

// The aliases name whatever the defaults are, on any system.
TEST_F(UserLocaleTest, DefaultLocaleNamesResolveToTheDefaultLocales) {
    // Compares each alias with whatever the defaults report, so this test runs on any system
    // without its own settings.
    const std::pair<LCID, LCID> aliases[] = {{LOCALE_USER_DEFAULT, GetUserDefaultLCID()},
                                             {LOCALE_SYSTEM_DEFAULT, GetSystemDefaultLCID()}};
    for (const auto& [alias, locale] : aliases) {
        EXPECT_EQ(NameOf(alias), NameOf(locale)) << alias;
        EXPECT_EQ(LocaleText(alias, LOCALE_SNATIVELANGUAGENAME), LocaleText(locale, LOCALE_SNATIVELANGUAGENAME)) << alias;
        EXPECT_EQ(GetLocaleInfoNumber(alias, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER),
                  GetLocaleInfoNumber(locale, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER))
            << alias;
    }
}

TEST_F(UserLocaleTest, ThreadLocaleStartsAsTheUsers) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    Set("user.lcid", "0x0407");
    // A thread created after the setting starts with the user's LCID, here 0x0407.
    OnFreshThread([] { EXPECT_EQ(GetThreadLocale(), 0x0407u); });
}

TEST_F(UserLocaleTest, ThreadLocaleStaysWithItsThread) {
    const LCID user = GetUserDefaultLCID();
    // Picks a locale that differs from the user's: 0x0411, unless the user's is already 0x0411, in
    // which case 0x0407.
    const LCID other = user == 0x0411 ? 0x0407 : 0x0411;
    OnFreshThread([user, other] {
        EXPECT_EQ(GetThreadLocale(), user);
        EXPECT_TRUE(SetThreadLocale(other));
        EXPECT_EQ(GetThreadLocale(), other);

        SetLastError(0);
        // An LCID the table lacks is refused with ERROR_INVALID_PARAMETER, and the thread keeps
        // the locale set before.
        EXPECT_FALSE(SetThreadLocale(0x1234));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(GetThreadLocale(), other);

        // A new thread starts with the user's locale again, not its creator's.
        OnFreshThread([user] { EXPECT_EQ(GetThreadLocale(), user); });
    });
}

// ---- the locale table ----

struct LocaleCase {
    // The numeric locale, which ExpectDescribed checks maps to name and back again.
    LCID lcid;
    const wchar_t* name;
    // Zero where the locale has no ANSI code page, as in the hi-IN row; its text form is then "0".
    DWORD ansiCodePage;
    const wchar_t* nativeLanguage;
};

// The installer's 21 languages, then common variants and some others (the
// rest of them in kLocalesBeyondWine).
const LocaleCase kLocales[] = {
    {1036, L"fr-FR", 1252, L"fran\u00e7ais"},
    {1033, L"en-US", 1252, L"English"},
    {1031, L"de-DE", 1252, L"Deutsch"},
    {3082, L"es-ES", 1252, L"espa\u00f1ol"},
    {2070, L"pt-PT", 1252, L"portugu\u00eas"},
    {1043, L"nl-NL", 1252, L"Nederlands"},
    {1030, L"da-DK", 1252, L"dansk"},
    {1055, L"tr-TR", 1254, L"T\u00fcrk\u00e7e"},
    {1026, L"bg-BG", 1251, L"\u0431\u044a\u043b\u0433\u0430\u0440\u0441\u043a\u0438"},
    {1048, L"ro-RO", 1250, L"rom\u00e2n\u0103"},
    {1040, L"it-IT", 1252, L"italiano"},
    {1029, L"cs-CZ", 1250, L"\u010de\u0161tina"},
    {1032, L"el-GR", 1253, L"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac"},
    {1045, L"pl-PL", 1250, L"polski"},
    {1037, L"he-IL", 1255, L"\u05e2\u05d1\u05e8\u05d9\u05ea"},
    {1066, L"vi-VN", 1258, L"Ti\u1ebfng Vi\u1ec7t"},
    {1041, L"ja-JP", 932, L"\u65e5\u672c\u8a9e"},
    {1038, L"hu-HU", 1250, L"magyar"},
    {0x0807, L"de-CH", 1252, L"Deutsch"},
    {0x0C07, L"de-AT", 1252, L"Deutsch"},
    {0x0809, L"en-GB", 1252, L"English"},
    {0x0C0C, L"fr-CA", 1252, L"fran\u00e7ais"},
    {0x040A, L"es-ES_tradnl", 1252, L"espa\u00f1ol"},
    {0x0416, L"pt-BR", 1252, L"portugu\u00eas"},
    {0x0401, L"ar-SA", 1256, L"\u0627\u0644\u0639\u0631\u0628\u064a\u0629"},
    {0x0419, L"ru-RU", 1251, L"\u0440\u0443\u0441\u0441\u043a\u0438\u0439"},
    {0x0412, L"ko-KR", 949, L"\ud55c\uad6d\uc5b4"},
    {0x041E, L"th-TH", 874, L"\u0e44\u0e17\u0e22"},
    {0x0425, L"et-EE", 1257, L"eesti"},
};

// Locales that Wine's locale data lacks (the former Serbia and Montenegro)
// or names otherwise in its own language.
const LocaleCase kLocalesBeyondWine[] = {
    {2052, L"zh-CN", 936, L"\u4e2d\u6587(\u7b80\u4f53)"},
    {1044, L"nb-NO", 1252, L"norsk (bokm\u00e5l)"},
    {2074, L"sr-Latn-CS", 1250, L"srpski"},
    {0x0404, L"zh-TW", 950, L"\u4e2d\u6587(\u7e41\u9ad4)"},
    {0x0C04, L"zh-HK", 950, L"\u4e2d\u6587(\u7e41\u9ad4)"},
    {0x1004, L"zh-SG", 936, L"\u4e2d\u6587(\u7b80\u4f53)"},
    {0x241A, L"sr-Latn-RS", 1250, L"srpski"},
    {0x0C1A, L"sr-Cyrl-CS", 1251, L"\u0441\u0440\u043f\u0441\u043a\u0438"},
    {0x0439, L"hi-IN", 0, L"\u0939\u093f\u0902\u0926\u0940"},
};

// The former Serbia and Montenegro's locales, which Wine lacks.
bool IsFormerSerbianLocale(LCID lcid) { return lcid == 0x081A || lcid == 0x0C1A; }

// Checks both directions, LCID to name and name to LCID, and also the name through LOCALE_SNAME.
// It then checks the native name, and the code page both as a number and as decimal text (1252
// must read "1252"). SCOPED_TRACE adds the LCID in hex to every failure inside.
void ExpectDescribed(const LocaleCase& c) {
    SCOPED_TRACE(testing::Message() << std::hex << c.lcid);
    EXPECT_EQ(NameOf(c.lcid), c.name);
    EXPECT_EQ(LocaleNameToLCID(c.name, 0), c.lcid);
    EXPECT_EQ(LocaleText(c.lcid, LOCALE_SNAME), c.name);
    EXPECT_EQ(LocaleText(c.lcid, LOCALE_SNATIVELANGUAGENAME), c.nativeLanguage);
    EXPECT_EQ(GetLocaleInfoNumber(c.lcid, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER), c.ansiCodePage);
    EXPECT_EQ(LocaleText(c.lcid, LOCALE_IDEFAULTANSICODEPAGE), std::to_wstring(c.ansiCodePage));
}

// Besides the table, the English language name of 0x0407 must be "German".
TEST(LocaleTable, NamesCodePagesAndNativeNames) {
    for (const LocaleCase& c : kLocales) ExpectDescribed(c);
    EXPECT_EQ(LocaleText(0x0407, LOCALE_SENGLISHLANGUAGENAME), L"German");
}

TEST(LocaleTable, NamesCodePagesAndNativeNamesOfScriptsAndFormerRegions) {
    SKIP_UNDER_WINE("no LCIDs 0x081A and 0x0C1A (sr-Latn-CS, sr-Cyrl-CS); other native names for zh-*, nb-NO, sr-Latn-RS, hi-IN");
    // These rows run only where the skip above does not apply.
    for (const LocaleCase& c : kLocalesBeyondWine) ExpectDescribed(c);
}

TEST(LocaleTable, EveryLocaleRoundTripsAndIsDescribed) {
    // Walks the whole table: each name and LCID must map to each other both ways, and neither
    // language name may be empty.
    for (const locale_table::Locale& locale : locale_table::All()) {
        // Checked by NamesCodePagesAndNativeNamesOfScriptsAndFormerRegions.
        if (testing_support::RunningUnderWine() && IsFormerSerbianLocale(locale.lcid)) continue;
        SCOPED_TRACE(testing::Message() << std::hex << locale.lcid);
        EXPECT_EQ(LocaleNameToLCID(locale.name, 0), locale.lcid);
        EXPECT_EQ(NameOf(locale.lcid), locale.name);
        EXPECT_FALSE(locale.nativeLanguage.empty());
        EXPECT_FALSE(locale.englishLanguage.empty());
    }
}

TEST(LocaleTable, RightToLeftBitMarksExactlyTheRightToLeftScripts) {
    // Bit 27 of lsUsb[3] must be set for exactly the four names listed. The top bit of that word
    // must be set for every locale.
    constexpr DWORD kRightToLeft = 1u << 27;
    const std::vector<std::wstring> rightToLeft = {L"he-IL", L"ar-SA", L"fa-IR", L"ur-PK"};
    for (const locale_table::Locale& locale : locale_table::All()) {
        if (testing_support::RunningUnderWine() && IsFormerSerbianLocale(locale.lcid)) continue;  // Wine lacks them
        LOCALESIGNATURE signature{};
        // ASSERT stops the test at the first locale without a signature, since its bits could not
        // be read.
        ASSERT_TRUE(GetLocaleFontSignature(locale.lcid, &signature)) << std::hex << locale.lcid;
        const bool expected = std::find(rightToLeft.begin(), rightToLeft.end(), locale.name) != rightToLeft.end();
        EXPECT_EQ((signature.lsUsb[3] & kRightToLeft) != 0, expected) << std::hex << locale.lcid;
        EXPECT_NE(signature.lsUsb[3] & 0x80000000u, 0u) << std::hex << locale.lcid;
    }
}

TEST(LocaleTable, FontSignatureThroughGetLocaleInfoIsTheStructureInHalves) {
    // A LOCALESIGNATURE of eight 32-bit words arrives as 16 wide characters, each word split into
    // low and high halves. Characters 0 to 7 carry lsUsb, so 6 and 7 rebuild lsUsb[3], and 8 and 9
    // rebuild lsCsbDefault[0]. The size query gives 16, with no terminator counted.
    LOCALESIGNATURE signature{};
    ASSERT_TRUE(GetLocaleFontSignature(0x040D, &signature));
    std::array<wchar_t, 16> data{};
    EXPECT_EQ(GetLocaleInfoW(0x040D, LOCALE_FONTSIGNATURE, nullptr, 0), 16);
    ASSERT_EQ(GetLocaleInfoW(0x040D, LOCALE_FONTSIGNATURE, data.data(), 16), 16);
    EXPECT_EQ(static_cast<DWORD>(data[6]) | (static_cast<DWORD>(data[7]) << 16), signature.lsUsb[3]);
    EXPECT_EQ(static_cast<DWORD>(data[8]) | (static_cast<DWORD>(data[9]) << 16), signature.lsCsbDefault[0]);
}

TEST(LocaleTable, SortOrdersKeepTheirLanguage) {
    // Sort order 1 in the high bits of 0x10407 names de-DE_phoneb and keeps German's language
    // data.
    EXPECT_EQ(NameOf(0x10407), L"de-DE_phoneb");
    EXPECT_EQ(LocaleNameToLCID(L"de-DE_phoneb", 0), 0x10407u);
    EXPECT_EQ(LocaleText(0x10407, LOCALE_SNATIVELANGUAGENAME), L"Deutsch");
    // Without LOCALE_RETURN_NUMBER the number is still returned, so GetLocaleInfoNumber accepts
    // the type either way.
    EXPECT_EQ(GetLocaleInfoNumber(0x10407, LOCALE_IDEFAULTANSICODEPAGE), 1252u);

    SetLastError(0);
    EXPECT_EQ(LCIDToLocaleName(0x50407, nullptr, 0, 0), 0);  // no such sort order
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// ---- names ----

struct NameCase {
    const wchar_t* name;
    LCID expected;
};

// The host's forms ("de_DE.UTF-8") are our machine's: machine_locale_names_test.cpp.
TEST(LocaleNames, SystemFormsGiveTheLcid) {
    // Matching ignores case ("DE-de"), a bare language picks its main locale, and the empty name
    // gives LOCALE_INVARIANT. Unknown regions and host-style names give 0.
    const NameCase cases[] = {
        {L"de-DE", 0x0407},
        {L"DE-de", 0x0407},
        {L"de", 0x0407},  // a language alone: its main locale
        {L"pt", 0x0416},
        {L"es", 0x0C0A},
        {L"zh", 0x0804},
        {L"", LOCALE_INVARIANT},
        {L"de-ZZ", 0},  // a system name must be known exactly
        {L"C.UTF-8", 0},
        {L"C", 0},
        {L"POSIX", 0},
        {L"xx_YY.UTF-8", 0},
        {L"de_DE_x", 0},
    };
    for (const NameCase& c : cases) EXPECT_EQ(LocaleNameToLCID(c.name, 0), c.expected) << c.name;
}

// The runtime's names themselves are the host's ("de_DE.UTF-8" on ours:
// machine_locale_names_test.cpp, "German_Germany.1252" on Windows); on
// every system a locale has one, a sort order changes nothing, the
// language alone names its main locale, and scripts stay apart.
TEST(LocaleNames, RuntimeNamesOfSystemNames) {
    // Only relations between runtime names are checked, since their exact form is the host's. A
    // sort order and the bare language give the same name as de-DE.
    const std::string german = RuntimeLocaleName(L"de-DE");
    EXPECT_FALSE(german.empty());
    EXPECT_EQ(RuntimeLocaleName(L"de-DE_phoneb"), german);
    EXPECT_EQ(RuntimeLocaleName(L"de"), german);
    for (const wchar_t* name : {L"fr-CA", L"es-ES_tradnl", L"zh-CN", L"sr-Latn-RS"}) {
        EXPECT_FALSE(RuntimeLocaleName(name).empty()) << name;
    }
    EXPECT_NE(RuntimeLocaleName(L"fr-CA"), RuntimeLocaleName(L"fr-FR"));
    // Names that are empty, free text, have an extra part or use a non-ASCII letter give an empty
    // string.
    for (const wchar_t* name : {L"", L"german", L"de-DE-x-y", L"d\u00e9-DE"}) {
        EXPECT_EQ(RuntimeLocaleName(name), "") << name;
    }
    // The two checks below need sr-Latn-CS and sr-Cyrl-CS.
    SKIP_UNDER_WINE("no LCIDs 0x081A and 0x0C1A (sr-Latn-CS, sr-Cyrl-CS)");
    EXPECT_FALSE(RuntimeLocaleName(L"sr-Latn-CS").empty());
    EXPECT_NE(RuntimeLocaleName(L"sr-Latn-CS"), RuntimeLocaleName(L"sr-Cyrl-CS"));
}

// ---- errors and buffer sizes ----

TEST(LocaleBuffers, SizeQueryExactFitAndTooSmall) {
    // The size counts the terminator: "de-DE" is 5 characters, so 6.
    EXPECT_EQ(LCIDToLocaleName(0x0407, nullptr, 0, 0), 6);
    std::array<wchar_t, 8> buffer{};
    buffer.fill(L'#');
    SetLastError(0);
    // A size of 5 leaves no room for the terminator and fails with ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(LCIDToLocaleName(0x0407, buffer.data(), 5, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(LCIDToLocaleName(0x0407, buffer.data(), 6, 0), 6);
    EXPECT_EQ(std::wstring(buffer.data()), L"de-DE");
    EXPECT_EQ(buffer[6], L'#');  // nothing written past the size given

    // "Deutsch" is 7 characters, so 8 with the terminator, and a buffer of 7 fails.
    EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_SNATIVELANGUAGENAME, nullptr, 0), 8);
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_SNATIVELANGUAGENAME, buffer.data(), 7), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(LocaleBuffers, UnknownLocaleAndTypeFail) {
    wchar_t buffer[16];
    struct Case {
        int result;
        DWORD error;
    };
    // Clears the last error, runs one call and records its result with the error it left. All four
    // calls run while the array is built.
    auto call = [](auto f) {
        SetLastError(0);
        const int result = f();
        return Case{result, GetLastError()};
    };
    // Rows: an unknown LCID for each function, a null buffer with a nonzero size, and a negative
    // size.
    const Case cases[] = {
        call([&] { return LCIDToLocaleName(0x1234, buffer, 16, 0); }),
        call([&] { return GetLocaleInfoW(0x1234, LOCALE_SNAME, buffer, 16); }),
        call([&] { return GetLocaleInfoW(0x0407, LOCALE_SNAME, nullptr, 16); }),
        call([&] { return GetLocaleInfoW(0x0407, LOCALE_SNAME, buffer, -1); }),
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, 0);
        EXPECT_EQ(c.error, ERROR_INVALID_PARAMETER);
    }
    SetLastError(0);
    // An unknown info type gives ERROR_INVALID_FLAGS, not ERROR_INVALID_PARAMETER.
    EXPECT_EQ(GetLocaleInfoW(0x0407, 0x7777, buffer, 16), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    // GetLocaleInfoNumber gives an empty result on failure and leaves the error in GetLastError.
    // LOCALE_SNAME is refused with ERROR_INVALID_FLAGS because it is no number.
    EXPECT_FALSE(GetLocaleInfoNumber(0x1234, LOCALE_IDEFAULTANSICODEPAGE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(GetLocaleInfoNumber(0x0407, LOCALE_SNAME));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    EXPECT_FALSE(GetLocaleFontSignature(0x0407, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// ---- character types ----

struct TypeCase {
    wchar_t c;
    WORD expected;
};

TEST(StringType, CharacterClasses) {
    // The bits of a plain space. Tab adds C1_CNTRL to them, while the line breaks below are space
    // and control but never blank.
    constexpr WORD kSpace = C1_SPACE | C1_BLANK | C1_DEFINED;
    const TypeCase cases[] = {
        {L'A', C1_UPPER | C1_XDIGIT | C1_ALPHA | C1_DEFINED},
        {L'g', C1_LOWER | C1_ALPHA | C1_DEFINED},
        {L'7', C1_DIGIT | C1_XDIGIT | C1_DEFINED},
        {L'!', C1_PUNCT | C1_DEFINED},
        {L'\0', C1_CNTRL | C1_DEFINED},
        {L' ', kSpace},
        {L'\t', kSpace | C1_CNTRL},
        {L'\n', C1_SPACE | C1_CNTRL | C1_DEFINED},
        {L'\v', C1_SPACE | C1_CNTRL | C1_DEFINED},
        {L'\f', C1_SPACE | C1_CNTRL | C1_DEFINED},
        {L'\r', C1_SPACE | C1_CNTRL | C1_DEFINED},
        {L'\u0085', C1_SPACE | C1_CNTRL | C1_DEFINED},
        {L'\u00a0', kSpace},
        {L'\u2028', C1_SPACE | C1_DEFINED},
        {L'\u2029', C1_SPACE | C1_DEFINED},
        {L'\u3000', kSpace},
        {L'\u00e9', C1_LOWER | C1_ALPHA | C1_DEFINED},
        {L'\u00c9', C1_UPPER | C1_ALPHA | C1_DEFINED},
        {L'\u0416', C1_UPPER | C1_ALPHA | C1_DEFINED},
        {L'\u4e2d', C1_ALPHA | C1_DEFINED},
        {L'\u0663', C1_DIGIT | C1_DEFINED},
        {L'\uff21', C1_UPPER | C1_XDIGIT | C1_ALPHA | C1_DEFINED},
    };
    // Types one character at a time. A failed ASSERT returns from this lambda and skips the rest
    // of that table only.
    const auto expectTypes = [](std::span<const TypeCase> table) {
        for (const TypeCase& c : table) {
            WORD type = 0;
            ASSERT_TRUE(GetStringTypeW(CT_CTYPE1, &c.c, 1, &type));
            EXPECT_EQ(type, c.expected) << std::hex << static_cast<unsigned>(c.c);
        }
    };
    expectTypes(cases);
    // The zero-width space separates words but is neither space nor blank.
    WORD zeroWidth = 0;
    const wchar_t zeroWidthSpace = L'\u200b';
    ASSERT_TRUE(GetStringTypeW(CT_CTYPE1, &zeroWidthSpace, 1, &zeroWidth));
    // Only the space and blank bits are checked; the character's other bits are left open.
    EXPECT_EQ(zeroWidth & (C1_SPACE | C1_BLANK), 0);

    // The other space separators are blanks as the no-break and ideographic
    // spaces are (CT_CTYPE1 serves C's and POSIX's character classes).
    const TypeCase spaceSeparators[] = {
        {L'\u1680', kSpace}, {L'\u2000', kSpace}, {L'\u2007', kSpace},
        {L'\u200a', kSpace}, {L'\u202f', kSpace}, {L'\u205f', kSpace},
    };
    // The separator table below runs only where this skip does not apply.
    SKIP_UNDER_WINE("GetStringTypeW gives U+1680, U+2000-U+200A, U+202F and U+205F no C1_BLANK");
    expectTypes(spaceSeparators);
}

TEST(StringType, CountsAndErrors) {
    WORD types[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    // With count -1, "a1" and its terminator fill three entries. types[3] keeps its 0xFFFF fill,
    // which shows nothing was written past them.
    ASSERT_TRUE(GetStringTypeW(CT_CTYPE1, L"a1", -1, types));  // the terminator is typed too
    // 'a' is a hex digit as well as a lowercase letter.
    EXPECT_EQ(types[0], C1_LOWER | C1_XDIGIT | C1_ALPHA | C1_DEFINED);
    EXPECT_EQ(types[2], C1_CNTRL | C1_DEFINED);
    EXPECT_EQ(types[3], 0xFFFF);

    // Wide characters that are no Unicode character at all: only where
    // they are 32 bits (in UTF-16, 0xD800 is half of a pair).
    if constexpr (sizeof(wchar_t) > 2) {
        // A lone surrogate code and a value above U+10FFFF both get type 0, not even C1_DEFINED.
        const wchar_t outOfRange[] = {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000)};
        ASSERT_TRUE(GetStringTypeW(CT_CTYPE1, outOfRange, 2, types));
        EXPECT_EQ(types[0], 0);
        EXPECT_EQ(types[1], 0);
    }

    SetLastError(0);
    // A null string fails even with a count of 1.
    EXPECT_FALSE(GetStringTypeW(CT_CTYPE1, nullptr, 1, types));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A count of 0 fails with ERROR_INVALID_PARAMETER, and the unknown type 0x40 with
    // ERROR_INVALID_FLAGS.
    SKIP_UNDER_WINE("GetStringTypeW succeeds for a count of 0 and reports an unknown type as ERROR_INVALID_PARAMETER");
    SetLastError(0);
    EXPECT_FALSE(GetStringTypeW(CT_CTYPE1, L"a", 0, types));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(GetStringTypeW(0x40, L"a", 1, types));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

// ---- code pages ----

std::wstring Convert(UINT codePage, const std::string& bytes, DWORD flags = 0) {
    // Uses the same two-call pattern as LocaleText, but the byte count is explicit, so no
    // terminator is added. Embedded zero bytes come through, as the "a\0b" row needs.
    const int size = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (size <= 0) return L"<failed>";
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    if (MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), size) != size) {
        return L"<failed>";
    }
    return out;
}

struct ConversionCase {
    UINT codePage;
    std::string bytes;
    std::wstring expected;
};

// Each row pairs a code page with bytes and the exact wide text they must give.
TEST(MultiByte, CodePagesConvertToUnicode) {
    const ConversionCase cases[] = {
        {1252, "caf\xe9 \x80", L"caf\u00e9 \u20ac"},
        {1252, "\x81\x8d", L"\u0081\u008d"},  // holes of the code page stay as they are
        {1250, "\x8a\xe8", L"\u0160\u010d"},
        {1251, "\xc0\xff", L"\u0410\u044f"},
        {1253, "\xc1", L"\u0391"},
        {1254, "\xfe", L"\u015f"},
        {1255, "\xe0", L"\u05d0"},  // converters that wait for combining marks
        {1258, "\xe0", L"\u00e0"},
        {1256, "\xc7", L"\u0627"},
        {1257, "\xe0", L"\u0105"},
        {874, "\xa1", L"\u0e01"},
        {932, "\x82\xa0" "A", L"\u3042A"},
        {936, "\xd6\xd0", L"\u4e2d"},
        {949, "\xb0\xa1", L"\uac00"},
        {950, "\xa4\xa4", L"\u4e2d"},
        {CP_UTF8, "d\xc3\xa9j\xc3\xa0", L"d\u00e9j\u00e0"},
        {CP_UTF8, "\xf0\x9f\x98\x80", L"\U0001F600"},  // a surrogate pair where wide strings are UTF-16
        {CP_UTF8, std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const ConversionCase& c : cases) EXPECT_EQ(Convert(c.codePage, c.bytes), c.expected) << c.codePage;
}

// Every row of both tables must fail under MB_ERR_INVALID_CHARS with ERROR_NO_UNICODE_TRANSLATION,
// while its lenient result appears as the expected text.
TEST(MultiByte, InvalidBytesBecomeReplacementsOrFail) {
    const ConversionCase lenient[] = {
        {CP_UTF8, "a\xffz", L"a\ufffdz"},
        {CP_UTF8, "\xe2\x82" "A", L"\ufffdA"},                // a cut sequence is one replacement
        {CP_UTF8, "\xc0\xaf", L"\ufffd\ufffd"},               // an over-long form
        {CP_UTF8, "ok\xe2\x82", L"ok\ufffd"},
    };
    // Bytes that cannot begin a valid sequence are replaced one by one.
    const ConversionCase lenientBeyondWine[] = {
        {CP_UTF8, "\xed\xa0\x80", L"\ufffd\ufffd\ufffd"},     // an encoded surrogate
        {CP_UTF8, "\xf4\x90\x80\x80", L"\ufffd\ufffd\ufffd\ufffd"},  // above U+10FFFF
        {932, "\x82", L"\ufffd"},
    };
    for (const std::span<const ConversionCase> table :
         {std::span<const ConversionCase>(lenient), std::span<const ConversionCase>(lenientBeyondWine)}) {
        for (const ConversionCase& c : table) {
            SetLastError(0);
            // Only the size query runs in strict mode: it already fails on the invalid bytes.
            EXPECT_EQ(MultiByteToWideChar(c.codePage, MB_ERR_INVALID_CHARS, c.bytes.data(),
                                          static_cast<int>(c.bytes.size()), nullptr, 0),
                      0);
            EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
        }
    }
    for (const ConversionCase& c : lenient) EXPECT_EQ(Convert(c.codePage, c.bytes), c.expected) << c.codePage;
    // A 1252 byte the code page leaves unassigned is not invalid, so strict mode still converts
    // it.
    EXPECT_EQ(Convert(1252, "\x81", MB_ERR_INVALID_CHARS), L"\u0081");

    // Only the lenient results of the second table are skipped. Its strict failures were checked
    // above on every system.
    SKIP_UNDER_WINE("MultiByteToWideChar gives fewer U+FFFD than invalid bytes for an encoded surrogate or a "
                    "sequence above U+10FFFF, and U+30FB instead of U+FFFD for a cut sequence of code page 932");
    for (const ConversionCase& c : lenientBeyondWine) EXPECT_EQ(Convert(c.codePage, c.bytes), c.expected) << c.codePage;
}

TEST(MultiByte, SizesTerminatorAndErrors) {
    const char* text = "h\xc3\xa9";
    // Count -1 takes the terminator too: 'h', the one character for "\xc3\xa9" and the terminator
    // make 3.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0), 3);  // with the terminator
    wchar_t buffer[4] = {L'#', L'#', L'#', L'#'};
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, buffer, 4), 3);
    EXPECT_EQ(std::wstring(buffer), L"h\u00e9");
    // The fourth slot keeps '#', so only three characters were written.
    EXPECT_EQ(buffer[3], L'#');

    struct Case {
        UINT codePage;
        DWORD flags;
        const char* source;
        int count;
        int destinationSize;
        DWORD error;
    };
    // Rows: a destination of 2 for 3 characters, a count of 0, a null source, a negative
    // destination size, two code pages refused as sources, and unknown flag 0x100.
    const Case cases[] = {
        {CP_UTF8, 0, text, -1, 2, ERROR_INSUFFICIENT_BUFFER},
        {CP_UTF8, 0, text, 0, 4, ERROR_INVALID_PARAMETER},
        {CP_UTF8, 0, nullptr, 1, 4, ERROR_INVALID_PARAMETER},
        {CP_UTF8, 0, text, 1, -1, ERROR_INVALID_PARAMETER},
        {12345, 0, text, 1, 4, ERROR_INVALID_PARAMETER},
        {1200, 0, text, 1, 4, ERROR_INVALID_PARAMETER},
        {1252, 0x100, text, 1, 4, ERROR_INVALID_FLAGS},
    };
    const Case casesBeyondWine[] = {
        {CP_UTF8, 0, text, -2, 4, ERROR_INVALID_PARAMETER},  // -1 is the only count that is no size
        {CP_UTF8, MB_PRECOMPOSED, text, 1, 4, ERROR_INVALID_FLAGS},  // UTF-8 takes MB_ERR_INVALID_CHARS only
    };
    // Each row clears the last error, expects a 0 result, and streams code page, count and size to
    // tell rows apart.
    const auto expectFailures = [&buffer](std::span<const Case> table) {
        for (const Case& c : table) {
            SetLastError(0);
            EXPECT_EQ(MultiByteToWideChar(c.codePage, c.flags, c.source, c.count, buffer, c.destinationSize), 0)
                << c.codePage << " " << c.count << " " << c.destinationSize;
            EXPECT_EQ(GetLastError(), c.error) << c.codePage << " " << c.count << " " << c.destinationSize;
        }
    };
    expectFailures(cases);
    SKIP_UNDER_WINE("MultiByteToWideChar takes any negative count as -1, and MB_PRECOMPOSED for UTF-8");
    expectFailures(casesBeyondWine);
}

class CodePageSettingsTest : public MachineTest {};

TEST_F(CodePageSettingsTest, AnsiAndThreadCodePagesFollowTheMachineAndTheThread) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    // The system ACP 1251 drives CP_ACP, while the thread follows the user's en-US. So byte "\xc0"
    // gives U+0410 through CP_ACP but U+00C0 through CP_THREAD_ACP.
    Set("system.acp", "1251");
    Set("user.lcid", "0x0409");
    EXPECT_EQ(Convert(CP_ACP, "\xc0"), L"\u0410");
    OnFreshThread([] {
        EXPECT_EQ(Convert(CP_THREAD_ACP, "\xc0"), L"\u00c0");  // the user's en-US: Windows-1252
        ASSERT_TRUE(SetThreadLocale(0x0439));  // Unicode only: the system's code page
        EXPECT_EQ(Convert(CP_THREAD_ACP, "\xc0"), L"\u0410");
    });
}

TEST(MultiByte, ThreadCodePageFollowsTheThreadsLocale) {
    OnFreshThread([] {
        // A code page of 0 means the user's locale has none, so the comparison falls back to
        // CP_ACP.
        const std::optional<DWORD> user =
            GetLocaleInfoNumber(GetUserDefaultLCID(), LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER);
        ASSERT_TRUE(user);
        EXPECT_EQ(Convert(CP_THREAD_ACP, "\xc0\xe9"), Convert(*user == 0 ? CP_ACP : *user, "\xc0\xe9"));
        // 0x0408 is el-GR (1032 in kLocales), whose code page 1253 maps "\xc1" to U+0391 as the
        // conversion table does.
        ASSERT_TRUE(SetThreadLocale(0x0408));
        EXPECT_EQ(Convert(CP_THREAD_ACP, "\xc1"), L"\u0391");
    });
    // A locale without an ANSI code page gives CP_ACP (0) as its code page.
    SKIP_UNDER_WINE("CP_THREAD_ACP converts as UTF-8 while the thread's locale has no ANSI code page");
    OnFreshThread([] {
        // 0x0439 is hi-IN, whose code page in kLocalesBeyondWine is 0.
        ASSERT_TRUE(SetThreadLocale(0x0439));
        EXPECT_EQ(Convert(CP_THREAD_ACP, "\xc0\xe9"), Convert(CP_ACP, "\xc0\xe9"));
    });
}

// ---- random bytes ----

TEST(GenerateRandom, FillsBuffersOfAnySize) {
    std::vector<std::byte> empty;
    // An empty buffer succeeds with nothing to fill.
    EXPECT_TRUE(GenerateRandom(empty));

    // Larger than one read of the generator is guaranteed to deliver.
    std::vector<std::byte> first(1 << 20), second(1 << 20);
    ASSERT_TRUE(GenerateRandom(first));
    ASSERT_TRUE(GenerateRandom(second));
    // Two separate megabyte draws must not come out equal.
    EXPECT_NE(first, second);
    // Every byte value turns up in a megabyte of random bytes.
    std::array<bool, 256> seen{};
    // Marks each byte value seen. With 2^20 bytes each value is expected about 4096 times, so
    // missing one is practically impossible.
    for (const std::byte b : first) seen[std::to_integer<unsigned>(b)] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
}

}  // namespace
