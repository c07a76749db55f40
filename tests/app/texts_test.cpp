// Text lookup with its fallback, message formatting and the application
// title, read from the installer's real string table (this test program
// carries the installer's resources).

#include "app/texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/executable_name.h"
#include "app/languages.h"
#include "platform/resources.h"
#include "tests/support/machine_fixture.h"

namespace {

constexpr int kCzech = 12;

class TextsTest : public testing_support::MachineTest {};

TEST_F(TextsTest, UntranslatedTextsFallBackToEnglishThenFrench) {
    struct Case {
        int language;
        unsigned text;
        unsigned resourceId;
        std::wstring expected;
    };
    const Case cases[] = {
        {app::kGerman, 7, 3007, L"Installation"},
        {app::kGerman, 131, 1131, L"Mise \u00e0 jour de DirectX..."},  // "#" in German and English
        {app::kEnglish, 7, 2007, L"Install"},
        {app::kEnglish, 131, 1131, L"Mise \u00e0 jour de DirectX..."},
        {kCzech, 7, 2007, L"Install"},  // "#" in Czech only
        {kCzech, 0, 13000, L"Instalace"},
        {app::kFrench, 0, 1000, L"Installeur"},
        {app::kFrench, 7, 1007, L"Installer"},
        {app::kFrench, 131, 1131, L"Mise \u00e0 jour de DirectX..."},
        // A language without installer texts (current only while SelectLanguage
        // warns about it) reads English.
        {app::kPolish, 0, 2000, L"Installer"},
        {app::kPolish, 131, 1131, L"Mise \u00e0 jour de DirectX..."},
    };
    for (const Case& c : cases) {
        app::SetLanguage(c.language);
        EXPECT_EQ(app::TextId(c.text), c.resourceId) << c.language << " text " << c.text;
        EXPECT_EQ(app::Text(c.text), c.expected) << c.language << " text " << c.text;
    }
}

TEST_F(TextsTest, FrenchIdsAreNeverCheckedForTheMarker) {
    app::SetLanguage(app::kFrench);
    for (const unsigned text : {0u, 7u, 131u, 500u, 999u}) EXPECT_EQ(app::TextId(text), 1000 + text);
}

TEST_F(TextsTest, MissingResourceIsAnEmptyTextOfTheLanguagesBlock) {
    app::SetLanguage(app::kGerman);
    EXPECT_EQ(app::TextId(999), 3999u);
    EXPECT_EQ(app::Text(999), L"");
    app::SetLanguage(app::kEnglish);
    EXPECT_EQ(app::TextId(999), 2999u);
}

TEST_F(TextsTest, FormatTextReplacesInsertsInOrder) {
    app::SetLanguage(app::kEnglish);
    EXPECT_EQ(app::FormatText(3, L"Carpentix"), L"About 'Carpentix'");
    EXPECT_EQ(app::FormatText(101, L"Carpentix 7.9", std::wstring(L"Carpentix 7.10p")),
              L"Update from 'Carpentix 7.9' to 'Carpentix 7.10p'.");
    EXPECT_EQ(app::FormatText(121, L"-5"), L"Installation failed (Error Code -5).");
    // Line breaks of the text come through as they are.
    EXPECT_EQ(app::FormatText(110),
              L"Installation is not complete.\r\n\r\nDo you still confirm exit Installation ?");

    app::SetLanguage(app::kFrench);
    EXPECT_EQ(app::FormatText(105, L"Suivant", L"Annuler"),
              L"Cliquez sur 'Suivant' pour continuer ou sur 'Annuler' pour quitter l'installeur.");
    EXPECT_EQ(app::FormatText(123, L"C:\\Program Files (x86)\\Quillon\\Carpentix 7"),
              L"Dossier d'installation\u00a0: C:\\Program Files (x86)\\Quillon\\Carpentix 7.");
}

// A text that cannot be had (its resource not found) never stops the run:
// its number and inserts stand in for it.
TEST_F(TextsTest, AMissingTextShowsItsNumberAndInserts) {
    app::SetLanguage(app::kEnglish);
    EXPECT_EQ(app::FormatText(999, L"000000cb", L"GetTempPath"), L"Text 999: 000000cb, GetTempPath");
    EXPECT_EQ(app::FormatText(999), L"Text 999");
}

TEST_F(TextsTest, ApplicationTitleIsText0WithTheProductWhenAsked) {
    struct Case {
        int language;
        bool withProduct;
        std::wstring expected;
    };
    const Case cases[] = {
        {app::kEnglish, true, L"Installer \u2013 Carpentix 7.10p"},
        {app::kEnglish, false, L"Installer"},
        {app::kFrench, true, L"Installeur \u2013 Carpentix 7.10p"},
        {app::kFrench, false, L"Installeur"},
        {kCzech, false, L"Instalace"},
    };
    for (const Case& c : cases) {
        app::SetLanguage(c.language);
        EXPECT_EQ(app::ApplicationTitle(c.withProduct), c.expected) << c.language;
    }
}

TEST_F(TextsTest, ProcessTitleStartsAsTheExecutablesNameAndCanBeReplaced) {
    EXPECT_EQ(app::ExecutableBaseName(), L"app_tests");
    // The title is process-wide: look at its first value in a fresh process
    // (which cleans up its own machine, as it never returns to TearDown).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool isDefault = app::CurrentApplicationTitle() == L"app_tests";
            TearDown();
            std::exit(isDefault ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");

    app::SetCurrentApplicationTitle(L"Installer \u2013 Carpentix 7.10p");
    EXPECT_EQ(app::CurrentApplicationTitle(), L"Installer \u2013 Carpentix 7.10p");
}

}  // namespace
