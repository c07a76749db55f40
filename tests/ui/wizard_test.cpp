// The wizard over the script view and the installer's real dialog layouts:
// the frame's buttons on every page, the skip rule, leaving, the language
// switch, and what each page shows and keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/install_state.h"
#include "app/languages.h"
#include "app/error_text.h"
#include "app/texts.h"
#include "engine/installation.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/text.h"
#include "tests/ui/wizard_start.h"
#include "tests/ui/script_view_fixture.h"
#include "ui/dlg_install.h"
#include "ui/dlg_shortcut.h"
#include "ui/install_dlg.h"
#include "ui/wizard_run.h"

namespace {

using script_view_test::ScriptViewTest;

// An installation that answers as the test says and leaves a line in the log.
class FakeInstallation : public engine::Installation {
public:
    // Each call counts a run and fills the bar. It also appends "installed", which the end-page
    // test finds in the log, and it answers with succeeds so that a failure can be staged.
    bool DoInstall(engine::InstallPage& page) override {
        ++runs;
        page.SetProgress(100);
        page.AppendLog(L"installed\r\n");
        return succeeds;
    }
    bool succeeds = true;
    int runs = 0;
};

// Frame controls addressed by command id, for reading the buttons' text and enabled state after a
// run.
constexpr ui::ControlRef kBack{ui::kFrameWindow, ui::kBackCommand};
constexpr ui::ControlRef kNext{ui::kFrameWindow, ui::kNextCommand};
constexpr ui::ControlRef kExit{ui::kFrameWindow, ui::kExitCommand};

// Each test fixes the install state first, then calls Run with a script of presses and answers,
// and finally reads the view's controls or the transcript lines.
class WizardTest : public ScriptViewTest {
protected:
    void SetUp() override {
        ScriptViewTest::SetUp();
        // Language, title, folders and shortcut choices start as on a fresh machine, so the
        // expected folders and texts below match.
        wizard_test::StartOnAFreshMachine(state);
    }

    // Runs the wizard over the script; the view stays for the test to read.
    int Run(const std::string& script) {
        // A new view is made on every Run, so tests that call Run in a loop read only the controls
        // of the latest run.
        view_ = std::make_unique<ui::ScriptView>(ui::script::ParseScript(script), transcriptPath());
        // The view is passed for both of the wizard's roles. The returned code is 2 when leaving
        // without an installation and 1 after one, as the exit cases show.
        return ui::RunWizard(*view_, *view_, state, installation);
    }

    ui::ScriptView& view() { return *view_; }
    std::wstring Text(ui::ControlRef control) { return view_->ControlText(control); }
    bool Enabled(ui::ControlRef control) { return view_->IsControlEnabled(control); }

    // The last value of a transcript entry that starts with prefix.
    std::string Last(const std::string& prefix) const {
        std::string found;
        for (const std::string& line : transcript()) {
            if (line.rfind(prefix, 0) == 0) found = line.substr(prefix.size());
        }
        return found;
    }
    // Needs an exact whole-line match, so a message is compared in full.
    bool Shows(const std::string& line) const {
        const auto lines = transcript();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    app::InstallState state;
    FakeInstallation installation;

private:
    std::unique_ptr<ui::ScriptView> view_;
};

// --- the frame ---

struct ButtonCase {
    const char* what;
    std::int32_t installKind;
    // The presses run in order from the start page; an empty script leaves the wizard on page 0.
    std::string script;  // presses that lead to the page
    int page;
    bool back;
    const wchar_t* nextLabel;
    bool next;
    const wchar_t* exitLabel;
    // The default button is named as the transcript writes it, "next" or "exit".
    const char* defaultButton;
};

class ButtonStateTest : public WizardTest, public testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonStateTest, FollowThePageAndTheInstallation) {
    const ButtonCase& c = GetParam();
    state.installKind = c.installKind;
    Run(c.script);
    EXPECT_EQ(Last("page-shown: "), std::to_string(c.page));
    EXPECT_EQ(Enabled(kBack), c.back);
    EXPECT_EQ(Text(kNext), c.nextLabel);
    EXPECT_EQ(Enabled(kNext), c.next);
    EXPECT_EQ(Text(kExit), c.exitLabel);
    EXPECT_EQ(Last("default-button: "), c.defaultButton);
}

// In quick mode two Next presses go from page 0 through 1 to 4, because pages 2 and 3 are skipped.
// The third press in kInstalled is Install, which runs the installation.
const std::string kToInstallPage = "press next\npress next\n";
const std::string kInstalled = kToInstallPage + "press next\n";

// Next is disabled on the start page only when a newer version is installed. After installing,
// Back is disabled and the exit button reads Exit; on the end page Exit is also the default.
INSTANTIATE_TEST_SUITE_P(
    Table, ButtonStateTest,
    testing::Values(
        ButtonCase{"start_fresh", app::Fresh, "", 0, false, L"Next  >", true, L"Cancel", "next"},
        ButtonCase{"start_newer", app::NewerInstalled, "", 0, false, L"Next  >", false, L"Cancel", "next"},
        ButtonCase{"mode", app::Update, "press next\n", 1, true, L"Next  >", true, L"Cancel", "next"},
        ButtonCase{"folder", app::Fresh, "press next\nclick page1.1019\npress next\n", 2, true, L"Next  >", true,
                   L"Cancel", "next"},
        ButtonCase{"shortcut", app::Fresh, "press next\nclick page1.1019\npress next\npress next\n", 3, true,
                   L"Next  >", true, L"Cancel", "next"},
        ButtonCase{"install_before", app::Fresh, kToInstallPage, 4, true, L"Install", true, L"Cancel", "next"},
        ButtonCase{"install_after", app::Fresh, kInstalled, 4, false, L"Next  >", true, L"Exit", "next"},
        ButtonCase{"end", app::SameVersion, kInstalled + "press next\n", 5, true, L"Next  >", false, L"Exit",
                   "exit"}),
    [](const testing::TestParamInfo<ButtonCase>& param) { return std::string(param.param.what); });

// Back from the install page goes straight to the mode page, skipping 2 and 3 in that direction
// too.
TEST_F(WizardTest, QuickModeSkipsTheFolderAndShortcutPagesBothWays) {
    Run("press next\npress next\npress back\n");
    std::vector<std::string> shown;
    for (const std::string& line : transcript()) {
        if (line.rfind("page-shown: ", 0) == 0) shown.push_back(line.substr(12));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"0", "1", "4", "1"}));
}

TEST_F(WizardTest, CustomModeShowsEveryPageAndSwitchingBackToQuickSkipsThemAgain) {
    // 1019 picks the custom option and 1018 the quick one. After returning to page 1 and choosing
    // quick, the next press goes to 4 again.
    Run("press next\nclick page1.1019\npress next\npress next\npress next\npress back\npress back\npress back\n"
        "click page1.1018\npress next\n");
    std::vector<std::string> shown;
    for (const std::string& line : transcript()) {
        if (line.rfind("page-shown: ", 0) == 0) shown.push_back(line.substr(12));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"0", "1", "2", "3", "4", "3", "2", "1", "4"}));
}

struct ExitCase {
    const char* what;
    std::int32_t installKind;
    std::string script;
    bool asks;
    int result;
};

class ExitTest : public WizardTest, public testing::WithParamInterface<ExitCase> {};

// The question is detected by the last message box text, so a case that never asks leaves an empty
// "text: " value.
TEST_P(ExitTest, AsksOnlyBeforeAnInstallationThatCouldRun) {
    const ExitCase& c = GetParam();
    state.installKind = c.installKind;
    EXPECT_EQ(Run(c.script), c.result);
    const bool asked = Last("text: ") == "Installation is not complete.";
    EXPECT_EQ(asked, c.asks);
}

// Leaving is asked about on any page while a fresh install or update is still possible. It is not
// asked when the same version is installed, when a newer one is, or after the installation has
// run.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExitTest,
    testing::Values(ExitCase{"fresh_yes", app::Fresh, "press exit\nanswer yes\n", true, 2},
                    ExitCase{"update_later_page", app::Update, "press next\npress exit\nanswer yes\n", true, 2},
                    ExitCase{"same_version_first_page", app::SameVersion, "press exit\n", false, 2},
                    ExitCase{"newer_installed", app::NewerInstalled, "press exit\n", false, 2},
                    ExitCase{"after_installation", app::Fresh, kInstalled + "press exit\n", false, 1}),
    [](const testing::TestParamInfo<ExitCase>& param) { return std::string(param.param.what); });

TEST_F(WizardTest, NoToTheQuestionKeepsTheWizardWhereItWas) {
    // After "no", the wizard is still on the mode page, so one more Next leads to the install
    // page.
    Run("press next\npress exit\nanswer no\npress next\n");
    EXPECT_EQ(Last("page-shown: "), "4");
}

TEST_F(WizardTest, AFailedInstallationLeavesInstallBackAndTheQuestion) {
    installation.succeeds = false;
    // kInstalled runs the installation once. The extra Next on the install page runs it again, and
    // "no" keeps the wizard open so its state can be read.
    Run(kInstalled + "press next\npress exit\nanswer no\n");
    EXPECT_EQ(installation.runs, 2);  // Install again runs it again
    EXPECT_EQ(Text(kNext), L"Install");
    EXPECT_TRUE(Enabled(kBack));
    EXPECT_EQ(Text(kExit), L"Cancel");
    EXPECT_FALSE(state.installed);
}

// Item 2 of the start page's language list switches to German. Next stays disabled because a newer
// version is installed.
TEST_F(WizardTest, GermanChangesEveryTextButNoEnabledState) {
    state.installKind = app::NewerInstalled;
    Run("select page0.1023 2\n");
    EXPECT_EQ(Last("caption: "), platform::WideToUtf8(app::ApplicationTitle(true)));
    EXPECT_NE(Last("caption: ").find("Installation"), std::string::npos);  // "Installation – Carpentix 7.10p"
    EXPECT_EQ(Text(kNext), app::Text(6) + L"  >");
    EXPECT_EQ(Text(kExit), app::Text(2));
    EXPECT_FALSE(Enabled(kNext));
    EXPECT_EQ(state.productLanguage, app::kGerman);
    // The language is process-wide, so English is restored for the tests that follow.
    app::SetLanguage(app::kEnglish);
}

// A frame over pages that keep nothing, for what the frame does alone.
class StubPage : public ui::WizardPage {
public:
    void LoadTexts() override {}
    void Stretch(int, int) override {}
    bool ExchangeData(bool) override { return true; }
};

// An installer that runs the test's hook in the middle of DoInstall and then reports failure.
class HookedInstaller : public ui::Installer {
public:
    bool DoInstall() override {
        if (during) during();
        return false;
    }
    std::function<void()> during;
};

TEST_F(WizardTest, ACloseRequestWhileTheInstallationRunsIsRefusedWithTheWarningSound) {
    // The third press is Install, so the hook fires while the installation is running.
    ui::ScriptView view(ui::script::ParseScript("press next\npress next\npress next\n"), transcriptPath());
    ui::WizardPages pages;
    for (auto& page : pages) page = std::make_unique<StubPage>();
    HookedInstaller installer;
    ui::CInstallDlg frame(view, view, state, std::move(pages), installer, nullptr);
    // The hook is set after the frame exists because it must capture it. It sends the exit command
    // as a close request during the install.
    installer.during = [&frame] { frame.OnCommand(ui::kExitCommand); };
    frame.Run();
    const auto lines = transcript();
    // The refusal shows in the transcript as a "beep" line, and the frame stays on the install
    // page.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "beep"), lines.end());
    EXPECT_EQ(frame.currentPage(), ui::kInstallPage);
}

TEST_F(WizardTest, MinimiseAndRestoreFollowTheWindowWhenItsMenuOpens) {
    ui::ScriptView view(ui::script::ParseScript(""), transcriptPath());
    ui::WizardPages pages;
    for (auto& page : pages) page = std::make_unique<StubPage>();
    HookedInstaller installer;
    ui::CInstallDlg frame(view, view, state, std::move(pages), installer, nullptr);
    // Opening with true disables 61472 and enables 61728; opening with false reverses both. The
    // test checks the transcript's last four lines in that order.
    frame.OnSystemMenuOpening(true);
    frame.OnSystemMenuOpening(false);
    const auto lines = transcript();
    const std::vector<std::string> expected{"system-menu disable 61472", "system-menu enable 61728",
                                            "system-menu enable 61472", "system-menu disable 61728"};
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()), expected);
}

TEST_F(WizardTest, TheAboutEntryReadsRightToLeftInARightToLeftLanguage) {
    // English is set back right after Run, before the expectation, so a failed check cannot leave
    // Hebrew set for later tests.
    app::SetLanguage(app::kHebrew);
    Run("");
    app::SetLanguage(app::kEnglish);
    // The ellipsis that would end the About entry stands at its front in a right-to-left language.
    EXPECT_EQ(Last("system-menu set 16: "), "...About 'Installer'");
}

// --- the pages ---

TEST_F(WizardTest, TheStartPageTellsTheSituation) {
    const struct {
        std::int32_t kind;
        const char* information;
        const char* status;
    } cases[] = {
        {app::Fresh, "'Carpentix 7.10p' Installation.", "Click on 'Next' to continue."},
        {app::Update, "Update from 'Carpentix 7.9' to 'Carpentix 7.10p'.", "Click on 'Next' to continue."},
        {app::SameVersion, "'Carpentix 7.10p' is already installed.",
         "Click on 'Next' to continue or on 'Cancel' to exit Installation."},
        {app::NewerInstalled, "'Carpentix 7.10p' Installation.", "Click on 'Cancel' to exit Installation."},
    };
    for (const auto& c : cases) {
        state.installKind = c.kind;
        // A newer-installed case names a higher version; the others name 7.9, which only the
        // update text quotes.
        state.installedVersionName = c.kind == app::NewerInstalled ? L"Carpentix 8.0" : L"Carpentix 7.9";
        Run("");
        const std::wstring information = Text({ui::kStartPage, 1016});
        // Only the text before the first CRLF is compared, because the information control holds
        // more lines below it.
        EXPECT_EQ(platform::WideToUtf8(information.substr(0, information.find(L"\r\n"))), c.information) << c.kind;
        EXPECT_EQ(platform::WideToUtf8(Text({ui::kStartPage, 1003})), c.status) << c.kind;
    }
}

TEST_F(WizardTest, PolishSaysTheInstallerStaysEnglishAndTheListKeepsPolish) {
    // Item 7 is Polish. The notice box is acknowledged with ok, and the frame's Next text stays
    // English.
    Run("select page0.1023 7\nanswer ok\n");
    const std::string box = "text: 'Carpentix' will be installed in the selected Langage, but the Installer, still "
                            "under translation,  shall run in English.";
    EXPECT_TRUE(Shows(box));
    EXPECT_EQ(view().SelectedItem({ui::kStartPage, 1023}), 7);
    EXPECT_EQ(Text(kNext), L"Next  >");
    EXPECT_EQ(state.productLanguage, app::kPolish);
}

TEST_F(WizardTest, AnEarlierInstallationsFolderCannotBeChanged) {
    state.installKind = app::Update;
    // The typed folder is ignored. The field is read-only, Browse (1006) is disabled, and the
    // folder keeps its fresh-machine value.
    Run("press next\nclick page1.1019\npress next\ntype page2.1007 D:\\Elsewhere\n");
    EXPECT_TRUE(Shows("readonly page2.1007"));
    EXPECT_FALSE(Enabled({ui::kFolderPage, 1006}));
    EXPECT_EQ(Text({ui::kFolderPage, 1007}), L"C:\\Program Files (x86)\\Quillon\\Carpentix 7");
}

TEST_F(WizardTest, TheFolderPageRefusesWhatCannotTakeTheInstallation) {
    // The system's own text for a bad path name: Wine words it otherwise.
    const std::string badPath = "text: " + platform::WideToUtf8(app::ErrorText(platform::ERROR_BAD_PATHNAME));
    const struct {
        std::string typed;
        std::string message;
    } cases[] = {
        {std::string(261 - 3, 'a').insert(0, "C:\\"), "text: Enter no more than 260 characters."},
        {"Carpentix", badPath},
        {"C:\\Quillon\\Car|pentix", badPath},
        // A folder of C:\ that users may modify, or move away with the installation in it.
        {"C:\\Tools\\Carpentix", "text: The folder 'C:\\Tools\\Carpentix' can be changed by users without "
                                   "Administrator Rights, so the program cannot be installed there safely. Please "
                                   "choose another folder."},
    };
    // C:\Tools must exist for the refusal that says users can change it.
    ASSERT_TRUE(platform::CreateDirectoryW(L"C:\\Tools"));
    for (const auto& c : cases) {
        // The field takes only 260 characters by typing: the long text is set
        // as the logic would load it.
        state.installFolder = c.typed.size() > 260 ? platform::Utf8ToWide(c.typed) : L"C:\\Quillon";
        const std::string typing = c.typed.size() > 260 ? "" : "type page2.1007 " + c.typed + "\n";
        Run("press next\nclick page1.1019\npress next\n" + typing + "press next\n");
        EXPECT_TRUE(Shows(c.message)) << c.typed;
        // Each refused folder keeps the wizard on the folder page.
        EXPECT_EQ(Last("page-shown: "), "2") << c.typed;
    }
    // The relative name was never stored as the install folder.
    EXPECT_NE(state.installFolder, L"Carpentix");
}

TEST_F(WizardTest, ATypedFolderIsKeptWhenTheUserGoesBackToQuickMode) {
    // Going back from custom to quick mode leaves customMode false but keeps the typed folder as
    // the install folder.
    Run("press next\nclick page1.1019\npress next\ntype page2.1007 D:\\Tools\\Carpentix\npress back\n"
        "click page1.1018\npress next\n");
    EXPECT_EQ(state.installFolder, L"D:\\Tools\\Carpentix");
    EXPECT_FALSE(state.customMode);
}

// Folders under the Start Menu show relative to it, and the menu itself shows as empty text. A
// folder elsewhere shows in full, and MenuFolderPath turns each text back into the same folder.
TEST(MenuFolderText, RoundTripsAgainstTheStartMenu) {
    const std::wstring base = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu";
    const struct {
        const wchar_t* folder;
        const wchar_t* text;
    } cases[] = {
        {L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Quillon\\Carpentix 7",
         L"Programs\\Quillon\\Carpentix 7"},
        {L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu", L""},
        {L"D:\\Menus\\Carpentix", L"D:\\Menus\\Carpentix"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::MenuFolderText(base, c.folder), c.text) << platform::WideToUtf8(c.folder);
        EXPECT_EQ(ui::MenuFolderPath(base, c.text), c.folder) << platform::WideToUtf8(c.folder);
    }
}

TEST_F(WizardTest, ClearingTheMenuBoxGreysTheFolderAndBrowse) {
    // The menu box starts checked, so one click clears it. The folder field and Browse grey out,
    // but the field keeps its text.
    Run("press next\nclick page1.1019\npress next\npress next\nclick page3.1011\n");
    EXPECT_FALSE(Enabled({ui::kShortcutPage, 1007}));
    EXPECT_FALSE(Enabled({ui::kShortcutPage, 1006}));
    EXPECT_EQ(Text({ui::kShortcutPage, 1007}), L"Programs\\Quillon\\Carpentix 7");
}

TEST_F(WizardTest, TheSummaryQuotesFoldersWithSpacesAndListsOnlyTheChosenShortcuts) {
    // A folder with no spaces is written unquoted. The menu folder, which contains spaces, is
    // quoted, and the unchosen desktop shortcut is not named at all.
    state.installFolder = L"D:\\Carpentix";
    state.desktopShortcut = false;
    Run(kToInstallPage);
    const std::wstring log = Text({ui::kInstallPage, 1015});
    EXPECT_NE(log.find(L"Installation Folder: D:\\Carpentix.\r\n"), std::wstring::npos);
    EXPECT_NE(log.find(L"(Folder \"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Quillon\\Carpentix "
                       L"7\")."),
              std::wstring::npos);
    EXPECT_EQ(log.find(L"Desktop"), std::wstring::npos);
}

// The script view measures 6 pixels a character: the heading's dashes fill
// the log's width, the odd one on the right.
TEST_F(WizardTest, TheHeadingIsCentredInDashesAsWideAsTheLog) {
    Run(kToInstallPage);
    const ui::ControlRef log{ui::kInstallPage, 1015};
    const std::wstring middle = L" " + app::Text(122) + L" ";
    // Two pixels are kept free, and the rest of the width beyond the middle text goes to dashes.
    // For example, with a 300-pixel width and a 20-character middle (120 pixels), room is 178,
    // which gives 29 dashes: 14 on the left and 15 on the right.
    const int room = view().ClientWidth(log) - 2 - view().TextWidth(log, middle);
    const int dashes = room / view().TextWidth(log, L"-");
    const std::wstring heading = std::wstring(static_cast<std::size_t>(dashes / 2), L'-') + middle +
                                 std::wstring(static_cast<std::size_t>((dashes + 1) / 2), L'-') + L"\r\n";
    EXPECT_NE(Text(log).find(heading), std::wstring::npos) << platform::WideToUtf8(Text(log));
}

TEST_F(WizardTest, AHeadingWiderThanTheLogHasNoDashes) {
    Run(kToInstallPage);
    // A second install page over the same view lets AppendLog be called directly after the run.
    // Passing true makes the line a heading.
    ui::CDlgInstall page(view(), state, installation);
    const std::wstring wide(200, L'x');
    page.AppendLog(wide, true);
    const std::wstring log = Text({ui::kInstallPage, 1015});
    // With no room for dashes, the heading is just its text between single blanks, on a new line
    // after the log's last break.
    EXPECT_TRUE(log.ends_with(L"\r\n " + wide + L" \r\n")) << platform::WideToUtf8(log);
}

TEST_F(WizardTest, TheEndPageFollowsASuccessfulInstallationAndBackKeepsTheLog) {
    // After the end page, Back returns to the install page. The log still holds the fake
    // installation's line and the bar stays visible.
    Run(kInstalled + "press next\npress back\n");
    EXPECT_EQ(Text({ui::kEndPage, 1016}), L"Installation is complete.");
    EXPECT_NE(Text({ui::kInstallPage, 1015}).find(L"installed\r\n"), std::wstring::npos);
    EXPECT_EQ(Last("page-shown: "), "4");
    EXPECT_TRUE(view().IsControlVisible({ui::kInstallPage, 1014}));
}

TEST_F(WizardTest, TheAboutBoxNamesTheInstaller) {
    // System command 16 is the About entry whose text the Hebrew test reads. Answering ok closes
    // the box.
    Run("system-command 16\nanswer ok\n");
    // The prefix has no colon, so the value still begins with the separator, and the title is
    // searched for rather than compared whole.
    EXPECT_NE(Last("about-box").find("About 'Installer'"), std::string::npos) << Last("about-box");
}

}  // namespace
