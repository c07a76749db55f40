// The start page's language choice: the product keeps the chosen language,
// the installer runs in it only when it has texts for it.

#include "app/select_language.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/languages.h"
#include "app/texts.h"
#include "platform/resources.h"
#include "tests/support/machine_fixture.h"

namespace {

// Records what the choice did, with the language current at each call.
class RecordingHost : public app::LanguageSelectionHost {
public:
    struct Message {
        std::wstring text;
        std::wstring caption;
        int currentLanguage;
    };

    void ShowInformation(const std::wstring& text, const std::wstring& caption) override {
        messages.push_back({text, caption, app::CurrentLanguage().language});
    }
    void SetProductLanguage(int language) override { productLanguage = language; }
    void ReloadTexts() override { reloadedWith.push_back(app::Text(0)); }

    std::vector<Message> messages;
    std::optional<int> productLanguage;
    std::vector<std::wstring> reloadedWith;  // text 0 at each reload
};

class SelectLanguageTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        app::SetLanguage(app::kFrench);
        app::SetCurrentApplicationTitle(app::ApplicationTitle(true));
    }
    RecordingHost host;
};

TEST_F(SelectLanguageTest, LanguageWithoutInstallerTextsWarnsInEnglishAndRunsInEnglish) {
    app::SelectLanguage(app::kPolish, host);

    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              L"'Carpentix' will be installed in the selected Langage, but the Installer, still under "
              L"translation,  shall run in English.");
    EXPECT_EQ(host.messages[0].caption, L"Installeur \u2013 Carpentix 7.10p");
    EXPECT_EQ(host.productLanguage, app::kPolish);
    EXPECT_EQ(app::CurrentLanguage().language, app::kEnglish);
    EXPECT_EQ(app::CurrentApplicationTitle(), L"Installer \u2013 Carpentix 7.10p");
    EXPECT_EQ(host.reloadedWith, std::vector<std::wstring>{L"Installer"});
}

TEST_F(SelectLanguageTest, LanguageWithInstallerTextsSwitchesSilently) {
    app::SelectLanguage(app::kGerman, host);

    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.productLanguage, app::kGerman);
    EXPECT_EQ(app::CurrentLanguage().language, app::kGerman);
    const std::wstring german0 = platform::LoadStringText(nullptr, 3000);
    ASSERT_FALSE(german0.empty());
    EXPECT_NE(german0, L"Installer");
    EXPECT_EQ(app::CurrentApplicationTitle(), german0 + L" \u2013 Carpentix 7.10p");
    EXPECT_EQ(host.reloadedWith, std::vector<std::wstring>{german0});
}

TEST_F(SelectLanguageTest, EveryProductLanguageIsKeptForTheProduct) {
    for (int n = 0; n < app::kLanguageCount; ++n) {
        if (!app::IsProductLanguage(n)) continue;
        RecordingHost each;
        app::SelectLanguage(n, each);
        const bool ownTexts = app::HasInstallerTexts(n);
        EXPECT_EQ(each.productLanguage, n);
        EXPECT_EQ(app::CurrentLanguage().language, ownTexts ? n : app::kEnglish) << n;
        EXPECT_EQ(each.messages.size(), ownTexts ? 0u : 1u) << n;
        // The warning is read while the chosen language is current.
        if (!each.messages.empty()) {
            EXPECT_EQ(each.messages[0].currentLanguage, n);
        }
        EXPECT_EQ(each.reloadedWith.size(), 1u) << n;
        EXPECT_EQ(app::CurrentApplicationTitle(), app::ApplicationTitle(true)) << n;
    }
}

}  // namespace
