// Language indexes, the default language for the user's locale and the
// process-wide current language.

#include "app/languages.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/locale.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"

namespace {

using platform::DWORD;
using platform::LCID;

bool HostSupports(const std::string& runtimeName) {
    if (runtimeName.empty()) return false;
    try {
        std::locale probe(runtimeName);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

void SetUserLocale(LCID lcid) {
    std::ostringstream value;
    value << "0x" << std::hex << lcid;
    ASSERT_TRUE(testing_support::MachineTest::setSetting("user.lcid", value.str()));
    std::ostringstream langId;
    langId << "0x" << std::hex << (lcid & 0xFFFF);
    ASSERT_TRUE(testing_support::MachineTest::setSetting("user.langid", langId.str()));
}

TEST(LanguageTable, ProductLanguagesAreTheBitsOfTheProductMask) {
    for (int n = -2; n <= 40; ++n) {
        const bool expected = n >= 0 && n <= 20 && n != 6 && n != 8 && n != 13 && n != 18;
        EXPECT_EQ(app::IsProductLanguage(n), expected) << n;
    }
    EXPECT_FALSE(app::IsProductLanguage(-2147483647 - 1));
}

TEST(LanguageTable, InstallerTextsExistForTenProductLanguages) {
    const bool expected[app::kLanguageCount] = {true,  true,  true, true,  true,  false, false,
                                                true,  false, true, false, true,  true,  false,
                                                false, false, false, false, false, true,  false};
    for (int n = 0; n < app::kLanguageCount; ++n) {
        EXPECT_EQ(app::HasInstallerTexts(n), expected[n]) << n;
        if (app::HasInstallerTexts(n)) {
            EXPECT_TRUE(app::IsProductLanguage(n)) << n;
        }
    }
}

TEST(LanguageTable, LocalesAndBlocksFollowTheTable) {
    struct Case {
        int language;
        LCID lcid;
        unsigned block;
    };
    // The blocks of Italian .. Romanian are not language + 1.
    const Case cases[] = {
        {0, 1036, 1},   {1, 1033, 2},   {2, 1031, 3},   {3, 3082, 4},   {4, 2070, 5},
        {5, 1043, 7},   {6, 1030, 8},   {7, 1055, 9},   {8, 1026, 11},  {9, 1048, 12},
        {10, 2052, 10}, {11, 1040, 6},  {12, 1029, 13}, {13, 1044, 14}, {14, 1032, 15},
        {15, 1045, 16}, {16, 1037, 17}, {17, 1066, 18}, {18, 1041, 19}, {19, 1038, 20},
        {20, 2074, 21},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::LanguageLcid(c.language), c.lcid) << c.language;
        EXPECT_EQ(app::LanguageBlock(c.language), c.block) << c.language;
    }
    for (const int outside : {-1, 21, 1000}) EXPECT_EQ(app::LanguageLcid(outside), 1036u) << outside;
}

class DefaultLanguageTest : public testing_support::MachineTest {};

TEST_F(DefaultLanguageTest, UserLocaleSelectsTheOfferedLanguage) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    struct Case {
        LCID userLocale;
        DWORD mask;
        int expected;
        const char* why;
    };
    const Case cases[] = {
        {0x0807, app::kProductLanguageMask, 2, "Swiss German counts as German"},
        {0x0404, app::kProductLanguageMask, 1, "traditional Chinese is not the simplified language"},
        {0x0C04, app::kProductLanguageMask, 1, "Hong Kong Chinese is not the simplified language"},
        {0x0804, app::kProductLanguageMask, 10, "PRC Chinese"},
        {0x1004, app::kProductLanguageMask, 10, "Singapore Chinese"},
        {0x0406, app::kProductLanguageMask, 1, "Danish is in the table but not offered"},
        {0x040D, app::kProductLanguageMask, 16, "Hebrew is offered though the installer has no texts"},
        {0x040C, app::kProductLanguageMask, 0, "French"},
        {0x0C0C, app::kProductLanguageMask, 0, "Canadian French"},
        {0x0419, app::kProductLanguageMask, 1, "Russian is not in the table"},
        {0x042A, app::kProductLanguageMask, 17, "Vietnamese"},
        {0x0407, 0x1, 0, "German not offered and no English either"},
        {0x0407, 0x3, 1, "German not offered"},
        {0x0415, 0x8001, 15, "Polish offered alone"},
    };
    for (const Case& c : cases) {
        SetUserLocale(c.userLocale);
        EXPECT_EQ(app::DefaultLanguage(c.mask), c.expected) << c.why;
    }
}

TEST_F(DefaultLanguageTest, ZeroMaskMeansTheRecordsOfferedLanguages) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    ASSERT_EQ(app::CurrentLanguage().offeredMask, 1u);
    SetUserLocale(0x0407);
    EXPECT_EQ(app::DefaultLanguage(0), 0);
    SetUserLocale(0x040C);
    EXPECT_EQ(app::DefaultLanguage(0), 0);
}

class CurrentLanguageTest : public testing_support::MachineTest {};

TEST_F(CurrentLanguageTest, LocaleKeepsTheUsersOwnOnlyForTheSameLanguageAndSublanguage) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    struct Case {
        LCID userLocale;
        int language;
        LCID expected;
    };
    const Case cases[] = {
        {0x0407, 2, 0x0407},
        {0x10407, 2, 0x10407},  // German with phone-book sorting stays as the user has it
        {0x0807, 2, 0x0407},    // Swiss German is another sublanguage
        {0x0409, 2, 0x0407},
        {0x0409, 1, 0x0409},
        {0x0809, 1, 0x0409},
        {0x040C, 0, 0x040C},
    };
    for (const Case& c : cases) {
        SetUserLocale(c.userLocale);
        app::SetLanguage(c.language);
        EXPECT_EQ(app::CurrentLanguage().locale, c.expected) << std::hex << c.userLocale;
        EXPECT_EQ(app::LocaleForLanguage(c.language), c.expected) << std::hex << c.userLocale;
    }
}

TEST_F(CurrentLanguageTest, RecordDescribesTheLanguage) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    SetUserLocale(0x0409);
    struct Case {
        int language;
        platform::UINT codePage;
        bool rightToLeft;
    };
    const Case cases[] = {
        {0, 1252, false}, {1, 1252, false}, {2, 1252, false}, {12, 1250, false},
        {14, 1253, false}, {16, 1255, true}, {15, 1250, false},
    };
    for (const Case& c : cases) {
        app::SetLanguage(c.language);
        const app::LanguageRecord& record = app::CurrentLanguage();
        EXPECT_EQ(record.language, c.language);
        EXPECT_EQ(record.codePage, c.codePage) << c.language;
        EXPECT_EQ(record.rightToLeft, c.rightToLeft) << c.language;
        EXPECT_EQ(record.resourceModule, nullptr);
    }
}

TEST_F(CurrentLanguageTest, SettingTheSameLanguageAgainRefreshesTheLocale) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    SetUserLocale(0x0409);
    app::SetLanguage(2);
    EXPECT_EQ(app::CurrentLanguage().locale, 0x0407u);
    SetUserLocale(0x10407);
    app::SetLanguage(2);
    EXPECT_EQ(app::CurrentLanguage().locale, 0x10407u);
}

TEST_F(CurrentLanguageTest, RuntimeFollowsTheLanguageButNumbersStayClassic) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    SetUserLocale(0x0409);
    app::SetLanguage(0);
    app::SetLanguage(2);

    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    std::ostringstream number;
    number << 1234567.5;
    EXPECT_EQ(number.str(), "1.23457e+06");
    std::ostringstream grouped;
    grouped << 1234567;
    EXPECT_EQ(grouped.str(), "1234567");

    // Collation and character types follow German when the host has such a
    // locale, else they stay "C".
    const std::string runtimeName = platform::RuntimeLocaleName(L"de-DE");
    const std::string expected = HostSupports(runtimeName) ? runtimeName : "C";
    for (const int category : {LC_COLLATE, LC_CTYPE, LC_MONETARY, LC_TIME}) {
        EXPECT_EQ(std::string(std::setlocale(category, nullptr)), expected) << category;
    }
}

TEST(RightToLeft, OnlyHebrewAmongTheLanguages) {
    for (int n = 0; n < app::kLanguageCount; ++n) EXPECT_EQ(app::IsRightToLeft(n), n == app::kHebrew) << n;
}

class LanguageNameTest : public testing_support::MachineTest {};

TEST_F(LanguageNameTest, NativeNameWithCapitalInitial) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    SetUserLocale(0x0409);
    struct Case {
        int language;
        std::wstring expected;
    };
    const Case cases[] = {
        {0, L"Fran\u00e7ais"},
        {1, L"English"},
        {2, L"Deutsch"},
        {3, L"Espa\u00f1ol"},
        {12, L"\u010ce\u0161tina"},  // the capital of a letter outside ASCII
    };
    for (const Case& c : cases) EXPECT_EQ(app::LanguageName(c.language), c.expected) << c.language;
    for (int n = 0; n < app::kLanguageCount; ++n) {
        const std::wstring name = app::LanguageName(n);
        ASSERT_FALSE(name.empty()) << n;
        EXPECT_EQ(name[0], platform::CharUpperW(name[0])) << n;
    }
}

}  // namespace
