// The real installer's wizard walked as a user walks it, through the script
// view: quick and custom mode, the folder chooser, the language switch, and
// every way out.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/installer_fixture.h"

namespace {

using namespace e2e;

// Each test below shares one fixture whose only addition is Walk, so every scenario is a script
// plus checks on the transcript the run leaves.
class WizardEndToEndTest : public InstallerRunTest {
protected:
    // Runs the installer with a script of one command per line and returns the transcript it
    // wrote. EXPECT rather than ASSERT lets the checks still read the transcript when the exit
    // code is not 0, with the run's error output shown beside the failure.
    std::string Walk(const std::string& script) {
        const ProgramResult result = RunInstaller(script);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ReadText(transcript());
    }
};

TEST_F(WizardEndToEndTest, QuickModeReachesTheInstallPageAndLeavesOnlyWhenConfirmed) {
    // Two presses of next reach page 4, whose first frame button reads Install. The first exit is
    // answered no and the wizard stays; the second is answered yes.
    const std::string text = Walk("press next\npress next\npress exit\nanswer no\npress exit\nanswer yes\n");
    EXPECT_NE(text.find("page-shown: 4\ntext frame.1: Install\n"), std::string::npos) << text;
    // Each press of exit asks the same question, so the warning appears once per press.
    EXPECT_EQ(CountOf(text, "text: Installation is not complete."), 2u) << text;
    EXPECT_NE(text.find("answer: no\n"), std::string::npos);
    // The wizard ends only after the yes answer, and the frame end is the last line.
    EXPECT_TRUE(text.ends_with("answer: yes\nframe-end: 2\n")) << text;
    // Nothing was installed.
    EXPECT_FALSE(fs::exists(host(kProductFolder)));
}

TEST_F(WizardEndToEndTest, CustomModeTakesATypedFolderAndAChosenStartMenuFolder) {
    const std::wstring programs = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
    // The Tools folder must exist for the folder chooser to select it.
    fs::create_directories(host(programs + L"\\Tools"));
    // Clicking page1.1019 takes custom mode, the install folder is typed on page 2, and page3.1006
    // opens the chooser for the Start menu folder.
    const std::string text = Walk(
        "press next\nclick page1.1019\npress next\n"
        "type page2.1007 D:\\Apps\\Carpentix\npress next\n"
        "click page3.1006\nchooser select " +
        platform::WideToUtf8(programs) + "\\Tools\nchooser ok\npress next\npress exit\nanswer yes\n");
    for (const char* shown : {"page-shown: 1\n", "page-shown: 2\n", "page-shown: 3\n", "page-shown: 4\n"}) {
        EXPECT_NE(text.find(shown), std::string::npos) << shown << text;
    }
    // The Start menu field shows the chosen folder relative to Programs, with the maker and
    // product folders appended.
    EXPECT_NE(text.find("text page3.1007: Programs\\Tools\\Quillon\\Carpentix 7\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Installation Folder: D:\\Apps\\Carpentix.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("(Folder \"" + platform::WideToUtf8(programs) + "\\Tools\\Quillon\\Carpentix 7\")."),
              std::string::npos)
        << text;
}

TEST_F(WizardEndToEndTest, GermanOnTheStartPageChangesTheCaptionAndTheButtons) {
    // Choosing item 2 in the language list on the start page switches the wizard to German before
    // it is left.
    const std::string text = Walk("select page0.1023 2\npress exit\nanswer yes\n");
    EXPECT_NE(text.find("caption: Installationsprogramm \xE2\x80\x93 Carpentix 7.10p\n"), std::string::npos) << text;
    EXPECT_NE(text.find("text frame.1: Weiter  >\n"), std::string::npos) << text;
    EXPECT_NE(text.find("text frame.2: Abbrechen\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Die Installation ist nicht abgeschlossen."), std::string::npos) << text;
}

TEST_F(WizardEndToEndTest, TheSameVersionLeavesTheFirstPageWithoutAQuestion) {
    // An installed copy of the package's own version is placed before the run.
    InstallProgram("7.10.16.1");
    const std::string text = Walk("press exit\n");
    EXPECT_NE(text.find(kWizardEntry + "1\n"), std::string::npos) << text;
    EXPECT_EQ(CountOf(text, "message-box"), 0u) << text;
    EXPECT_TRUE(text.ends_with("frame-end: 2\n")) << text;
}

TEST_F(WizardEndToEndTest, ANewerVersionOffersNoWayToInstall) {
    InstallProgram("8.0.0.0");
    // With a newer version installed, the next button is disabled, so pressing it never reaches
    // page 1 and leaving asks nothing.
    const std::string text = Walk("press next\npress exit\n");
    EXPECT_NE(text.find("disable frame.1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("page-shown: 1"), std::string::npos) << text;
    EXPECT_EQ(CountOf(text, "message-box"), 0u) << text;
    EXPECT_TRUE(text.ends_with("frame-end: 2\n")) << text;
}

}  // namespace
