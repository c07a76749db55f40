// The real installer in a terminal, as a person on a machine without a
// display uses it: a pseudo-terminal that the test types keys into and reads
// back. Enter walks quick mode to a finished installation; a terminal that
// takes no escape sequences gets plain lines; Ctrl+C is the close box; a
// closed terminal never leaves an installation half done; and where there
// is neither a display nor a terminal the installer says so and ends.

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>

#include "tests/e2e/installer_fixture.h"
#include "tests/support/pty_program.h"

namespace {

using namespace e2e;
using testing_support::PtyProgram;

const std::wstring kUninstallLog = std::wstring(kProductFolder) + L"\\Uninstall.ulog";

class TerminalEndToEndTest : public InstallerRunTest {
protected:
    // The installer on a terminal of the given kind, with no display and no
    // script (the fixture's machine stays).
    std::unique_ptr<PtyProgram> Start(const std::string& term = "xterm") {
        testing_support::PtyOptions options;
        options.environment = {{"TERM", term},
                               {"DISPLAY", std::nullopt},
                               {"WAYLAND_DISPLAY", std::nullopt},
                               {"QT_QPA_PLATFORM", std::nullopt},
                               {"INSTALLER_SCRIPT", std::nullopt},
                               {"INSTALLER_TRANSCRIPT", transcript().string()}};
        options.columns = 100;
        options.rows = 40;
        auto program = std::make_unique<PtyProgram>(BuildDirectory() / "InstallCarpentix7.10p", options);
        EXPECT_TRUE(program->Started());
        return program;
    }

    // Waits until the screen shows `shown`, then types `keys`; false (with
    // the screen in the failure) when it never shows.
    static bool Step(PtyProgram& installer, const std::string& shown, const std::string& keys) {
        if (!installer.WaitFor(shown)) {
            ADD_FAILURE() << "never shown: " << shown << "\n" << installer.Shown();
            return false;
        }
        installer.Type(keys);
        return true;
    }

    // Enter on the start, mode and install pages (quick mode skips the
    // folder and shortcut pages): the installation starts.
    static bool StartTheInstallation(PtyProgram& installer) {
        return Step(installer, "Select Installation Langage", "\r") &&
               Step(installer, "Quick Installation (Recommended)", "\r") &&
               Step(installer, "Click on 'Install' to start Installation.", "\r");
    }

    // Enter on every page: the installation, then Exit on the end page.
    void WalkQuickMode(PtyProgram& installer) {
        ASSERT_TRUE(StartTheInstallation(installer));
        AfterTheInstallation(installer);
        installer.Type("\r");
        ASSERT_TRUE(Step(installer, "Installation is complete.", "\r"));
    }

    // The install page once the installation is done, waiting for Next.
    static void AfterTheInstallation(PtyProgram& installer) {
        ASSERT_TRUE(installer.WaitFor("Installation Data Writing...OK", std::chrono::seconds(60))) << installer.Shown();
        ASSERT_TRUE(installer.WaitFor("Click on 'Next' to continue.")) << installer.Shown();
    }

    bool Installed() const { return fs::exists(host(kUninstallLog)); }
};

TEST_F(TerminalEndToEndTest, EnterOnEveryPageWalksQuickModeToAFinishedInstallation) {
    auto installer = Start();
    WalkQuickMode(*installer);
    EXPECT_EQ(installer->Wait(), 0) << installer->Shown();
    EXPECT_TRUE(Installed());
    EXPECT_TRUE(fs::exists(host(std::wstring(kProductFolder) + L"\\Carpentix.exe")));
    // The bar moved on the screen while the files were copied.
    EXPECT_NE(installer->Shown().find("Copying File"), std::string::npos);
    EXPECT_NE(installer->Shown().find("100%"), std::string::npos);
}

TEST_F(TerminalEndToEndTest, ATerminalWithoutEscapeSequencesGetsPlainLines) {
    auto installer = Start("dumb");
    WalkQuickMode(*installer);
    EXPECT_EQ(installer->Wait(), 0) << installer->Shown();
    EXPECT_TRUE(Installed());
    EXPECT_EQ(installer->Shown().find('\x1b'), std::string::npos) << installer->Shown();
}

// Custom mode with the keys of the controls: the custom option by its
// number, a folder typed on the prompt line.
TEST_F(TerminalEndToEndTest, CustomModeTakesAFolderTypedOnThePromptLine) {
    auto installer = Start();
    ASSERT_TRUE(Step(*installer, "Select Installation Langage", "n"));
    ASSERT_TRUE(Step(*installer, "Advanced Installation", "2"));
    ASSERT_TRUE(Step(*installer, "(*) Advanced Installation", "\r"));
    ASSERT_TRUE(Step(*installer, "Installation Folder Selection", "1"));
    ASSERT_TRUE(installer->WaitFor("New text: ")) << installer->Shown();
    installer->Type(std::string(60, '\x7f') + "C:\\Apps\\Carpentix\r");
    ASSERT_TRUE(Step(*installer, "[C:\\Apps\\Carpentix]", "\r"));
    ASSERT_TRUE(Step(*installer, "Create a Shortcut on the Desktop.", "\r"));
    ASSERT_TRUE(Step(*installer, "Installation Folder: C:\\Apps\\Carpentix.", "\r"));
    AfterTheInstallation(*installer);
    installer->Type("\r");
    ASSERT_TRUE(Step(*installer, "Installation is complete.", "\r"));
    EXPECT_EQ(installer->Wait(), 0) << installer->Shown();
    EXPECT_TRUE(fs::exists(host(L"C:\\Apps\\Carpentix\\Uninstall.ulog")));
}

// Ctrl+C, typed or sent as an interrupt signal, is the close box each time:
// the exit question, answered No, keeps the wizard; answered Yes, ends it
// with nothing installed.
TEST_F(TerminalEndToEndTest, CtrlCAsksBeforeLeavingLikeTheCloseBox) {
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed" : "signal");
        auto installer = Start();
        auto interrupt = [&] {
            if (typed) installer->Type("\x03");
            else installer->Signal(SIGINT);
        };
        for (const char* answer : {"n", "y"}) {
            ASSERT_TRUE(installer->WaitFor("Select Installation Langage")) << installer->Shown();
            interrupt();
            ASSERT_TRUE(Step(*installer, "Do you still confirm exit Installation ?", answer));
        }
        EXPECT_EQ(installer->Wait(), 0) << installer->Shown();
        EXPECT_FALSE(fs::exists(host(kProductFolder)));
    }
}

// A closed terminal (or an interrupt from outside) while the files are
// copied is refused like the close box: the installation runs to its end,
// and only then does the wizard go.
TEST_F(TerminalEndToEndTest, ClosingTheTerminalDuringTheInstallationLetsItFinish) {
    for (const bool closeTerminal : {true, false}) {
        SCOPED_TRACE(closeTerminal ? "terminal closed" : "interrupt signal");
        std::error_code ignored;
        fs::remove_all(host(kProductFolder), ignored);
        auto installer = Start();
        ASSERT_TRUE(StartTheInstallation(*installer));
        ASSERT_TRUE(installer->WaitFor("Copying File")) << installer->Shown();
        if (closeTerminal) installer->CloseTerminal();
        else installer->Signal(SIGINT);
        if (!closeTerminal) {
            AfterTheInstallation(*installer);
            installer->Type("\r\r");
        }
        EXPECT_EQ(installer->Wait(std::chrono::seconds(60)), 0) << installer->Shown();
        EXPECT_TRUE(Installed());
    }
}

TEST_F(TerminalEndToEndTest, WithoutDisplayAndTerminalTheInstallerSaysSoAndEnds) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "INSTALLER_SCRIPT"}) ::unsetenv(name);
    const ProgramResult result = testing_support::RunProgram(BuildDirectory() / "InstallCarpentix7.10p", {});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.err,
              "installer: no display and no terminal to show the wizard on; set INSTALLER_SCRIPT to a script file for "
              "an unattended run\n");
    EXPECT_FALSE(fs::exists(host(kProductFolder)));
}

}  // namespace
