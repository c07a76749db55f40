// The real installer started as a user starts it, driven by the script view
// against a prepared machine: the checks that stop it, the single instance,
// the product running beside it, and what start-up finds of an earlier
// installation.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/registry.h"
#include "platform/text.h"
#include "tests/e2e/installer_fixture.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;
using testing_support::BuildDirectory;
using testing_support::ProgramResult;
using testing_support::RunningProgram;

// The fixture adds nothing of its own: every test here runs the installer and reads its transcript
// through InstallerRunTest's helpers, so each test starts from that fixture's prepared machine.
class StartupEndToEndTest : public InstallerRunTest {};


TEST_F(StartupEndToEndTest, FreshMachineReachesTheWizardWithTheDefaults) {
    const ProgramResult result = RunInstaller();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string text = ReadText(transcript());
    // WizardEntryAt gives npos when the transcript never reached the wizard, which the next
    // assertion turns into a failure that prints the whole transcript.
    const std::size_t entry = WizardEntryAt(text);
    ASSERT_NE(entry, std::string::npos) << text;
    // The first wizard entry must be exactly the one followed by 0, so no other entry line may
    // come before it.
    EXPECT_EQ(text.find(kWizardEntry + "0\n"), entry) << text;
    EXPECT_NE(text.find("\ninstallFolder: C:\\Program Files (x86)\\Quillon\\Carpentix 7\n"), std::string::npos);
    EXPECT_LT(entry, text.find(kFrameRun)) << text;  // the entry comes first
    EXPECT_NE(text.find("\ninstanceLock: owned\n"), std::string::npos);
    EXPECT_NE(text.find("\npage-shown: 0\n"), std::string::npos) << text;
    // The script's end closes the window, which asks before leaving.
    EXPECT_EQ(CountOf(text, "message-box"), 1u) << text;
}

// "-" takes the script from what started the installer, and the transcript
// goes back to it: no file anyone else could have written or placed.
TEST_F(StartupEndToEndTest, AScriptOnStandardInputWritesItsTranscriptToStandardOutput) {
    const fs::path script = work() / "piped.script";
    // Exit is pressed twice: the first question is answered no, so the wizard stays, and the
    // second is answered yes, so the run ends.
    std::ofstream(script) << "press exit\nanswer no\npress exit\nanswer yes\n";
    ::setenv("INSTALLER_SCRIPT", "-", 1);
    ::unsetenv("INSTALLER_TRANSCRIPT");
    // The shell's exec replaces itself with the installer, with standard input taken from the
    // script file; both paths arrive as $0 and $1 rather than inside the command string, so spaces
    // in them need no further quoting.
    const ProgramResult result = testing_support::RunProgram(
        "/bin/sh", {"-c", "exec \"$0\" <\"$1\"", (BuildDirectory() / "InstallCarpentix7.10p").string(), script.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Exactly one refused exit question, matching the single "answer no" in the script.
    EXPECT_EQ(CountOf(result.out, "answer: no\n"), 1u) << result.out;
    // The transcript must end with the accepted question and the frame-end line, so nothing was
    // written after the window closed.
    EXPECT_TRUE(result.out.ends_with("answer: yes\nframe-end: 2\n")) << result.out;
}

TEST_F(StartupEndToEndTest, TwoInstallersAtOnceExactlyOneProceedsAndRetryGoesOnOnceTheProductCloses) {
    auto product = StartProduct();
    // The winner holds the lock while the product's warning is on screen.
    const fs::path go = work() / "go";
    // The winner answers retry while the product still runs, then blocks until the go file exists,
    // then retries once more.
    const std::string script = "answer retry\nwait-for " + go.string() + "\nanswer retry\n";
    auto first = StartInstaller("first", script);
    auto second = StartInstaller("second", script);

    const std::string busy = "text: The requested resource is in use.";
    bool firstBusy = false;
    // The loop polls both transcripts up to 300 times at 50 ms, about 15 seconds. If neither shows
    // the busy text, firstBusy stays false and the second installer is taken as the loser.
    for (int i = 0; i < 300; ++i) {
        if (ReadText(transcript("first")).find(busy) != std::string::npos) {
            firstBusy = true;
            break;
        }
        if (ReadText(transcript("second")).find(busy) != std::string::npos) break;
        std::this_thread::sleep_for(50ms);
    }
    // These are references to the two handles, so Wait below acts on the installer processes
    // themselves.
    auto& loser = firstBusy ? first : second;
    auto& winner = firstBusy ? second : first;
    const std::string winnerName = firstBusy ? "second" : "first";
    const std::string loserName = firstBusy ? "first" : "second";

    // The loser must end by itself with 0 after its single OK box, without help from the test.
    const ProgramResult lost = loser->Wait();
    EXPECT_EQ(lost.exitCode, 0);
    const std::string lostText = ReadText(transcript(loserName));
    EXPECT_NE(lostText.find("message-box icon=warning buttons=ok"), std::string::npos) << lostText;
    EXPECT_NE(lostText.find(busy), std::string::npos) << lostText;
    // Before the title is set a box carries the program's name, ".10p" and all.
    EXPECT_NE(lostText.find("caption=\"InstallCarpentix7.10p\""), std::string::npos) << lostText;
    EXPECT_FALSE(ShowsWizard(lostText)) << lostText;

    // Retry while the product still runs shows the warning again.
    ASSERT_TRUE(TranscriptShows(winnerName, "text: You should close 'Carpentix' before continuing Installation.", 2))
        << ReadText(transcript(winnerName));
    // The product must be gone before the go file appears, or the winner's second retry would meet
    // the warning a third time.
    CloseProduct(*product);
    // An empty file is enough, because the script only waits for the path to exist.
    std::ofstream(go) << "";
    EXPECT_EQ(winner->Wait().exitCode, 0);
    const std::string wonText = ReadText(transcript(winnerName));
    EXPECT_NE(wonText.find(kWizardEntry + "0\n"), std::string::npos) << wonText;
    EXPECT_NE(wonText.find(kFrameRun), std::string::npos) << wonText;
    // The winner never saw the busy text, so the lock stayed with it from the start.
    EXPECT_EQ(wonText.find(busy), std::string::npos);
}

TEST_F(StartupEndToEndTest, ProductRunningAndCancelEndsWithoutWizard) {
    auto product = StartProduct();
    // Cancel on the retry-cancel warning ends the run with 0 and never opens the wizard.
    const ProgramResult result = RunInstaller("answer cancel\n");
    EXPECT_EQ(result.exitCode, 0);
    const std::string text = ReadText(transcript());
    EXPECT_NE(text.find("message-box icon=warning buttons=retry-cancel default=0 owner=active "
                        "caption=\"Installer \xE2\x80\x93 Carpentix 7.10p\""),
              std::string::npos)
        << text;
    EXPECT_FALSE(ShowsWizard(text)) << text;
    // The product is closed here so it does not outlive the test.
    CloseProduct(*product);
}

TEST_F(StartupEndToEndTest, WithoutAdministratorRightsTextIsShownAndNothingElse) {
    // Each right is switched off alone. The first pass sets its setting back to yes before the
    // second pass starts, so the second pass tests only its own right.
    for (const char* setting : {"token.administrator", "token.elevated"}) {
        SCOPED_TRACE(setting);
        ASSERT_TRUE(testing_support::MachineTest::setSetting(setting, "no"));
        const ProgramResult result = RunInstaller();
        EXPECT_EQ(result.exitCode, 0);
        const std::string text = ReadText(transcript());
        EXPECT_NE(text.find("text: You should have Administrator Rights in order to proceed to Installation."),
                  std::string::npos)
            << text;
        EXPECT_FALSE(ShowsWizard(text)) << text;
        ASSERT_TRUE(testing_support::MachineTest::setSetting(setting, "yes"));
    }
}

TEST_F(StartupEndToEndTest, MachinesThatCannotRunTheInstallerEndItWithTheirExitCodes) {
    struct Case {
        const char* setting;
        const char* value;
        int hostExitStatus;
        const char* expected;
    };
    // Each case gives the setting that breaks start-up, the value that breaks it, the exit status
    // the run must end with, and the box text that must appear.
    const Case cases[] = {
        {"cpu.sse2", "no", 1,
         "text: This Version is not compatible with your Configuration.\n"
         "  \n"
         "  Cette version n'est pas compatible avec votre configuration.\n"
         "  \n"
         "  Diese Version ist nicht mit Ihrer Konfiguration kompatibel.\n"},
        {"comctl32.version", "5.82", 245, "text: Initialization Error\n"},
        {"folder.common_appdata", "none", 245, "text: Initialization Error\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        // The value before the change is kept and written back at the end of the pass, so the next
        // case starts from the fixture's machine. An unset value comes back as empty text.
        const std::string before = testing_support::MachineTest::setting(c.setting).value_or("");
        ASSERT_TRUE(testing_support::MachineTest::setSetting(c.setting, c.value));
        const ProgramResult result = RunInstaller();
        EXPECT_EQ(result.exitCode, c.hostExitStatus);
        const std::string text = ReadText(transcript());
        EXPECT_NE(text.find("message-box icon=error buttons=ok"), std::string::npos) << text;
        EXPECT_NE(text.find("caption=none"), std::string::npos) << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        EXPECT_FALSE(ShowsWizard(text)) << text;
        ASSERT_TRUE(testing_support::MachineTest::setSetting(c.setting, before));
    }
}

TEST_F(StartupEndToEndTest, InstalledVersionDecidesTheKindOfRun) {
    struct Case {
        std::string version;  // empty: a program without version resource
        std::string kind;
        std::string fileVersion;
        std::string versionName;
    };
    const Case cases[] = {
        {"7.10.16.1", "1", "0x0000000000000000", ""},
        {"7.10.16.0", "2", "0x0007000A00100000", "Carpentix 7.10.16.0"},
        {"7.9.0.0", "2", "0x0007000900000000", "Carpentix 7.9.0.0"},
        {"7.10.16.2", "-1", "0x0000000000000000", "Carpentix 7.10.16.2"},
        {"8.0.0.0", "-1", "0x0000000000000000", "Carpentix 8.0.0.0"},
        {"", "1", "0x0000000000000000", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version.empty() ? "no version resource" : c.version);
        // Every pass installs the program again with its own version, so no case depends on the
        // one before it.
        InstallProgram(c.version);
        ASSERT_EQ(RunInstaller().exitCode, 0);
        const std::string text = ReadText(transcript());
        EXPECT_NE(text.find("installKind: " + c.kind + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("installedFileVersion: " + c.fileVersion + "\n"), std::string::npos) << text;
        // When the name is empty, the search is for "installedVersionName: " followed directly by
        // a newline, so the line must still be written with nothing after it.
        EXPECT_NE(text.find("installedVersionName: " + c.versionName + "\n"), std::string::npos) << text;
    }
}

TEST_F(StartupEndToEndTest, RecordedLanguageOfAnEarlierInstallation) {
    ASSERT_TRUE(testing_support::MachineTest::setSetting("user.langid", "0x0409"));
    struct Case {
        platform::DWORD recorded;
        const char* productLanguage;
    };
    // German has installer texts; Polish is a product language without
    // them (English then, silently); 6 is no product language.
    const Case cases[] = {{2, "2"}, {15, "1"}, {6, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recorded);
        // The same value is overwritten on every pass, so each run sees only its own recorded
        // number.
        SetValue(kUninstallKey, L"QuLanguage", platform::REG_DWORD, &c.recorded, sizeof c.recorded);
        ASSERT_EQ(RunInstaller().exitCode, 0);
        const std::string text = ReadText(transcript());
        EXPECT_NE(text.find(std::string("productLanguage: ") + c.productLanguage + "\n"), std::string::npos) << text;
        // The exit question at the script's end, no other box.
        EXPECT_EQ(CountOf(text, "message-box"), 1u) << text;
        EXPECT_NE(text.find(kFrameRun), std::string::npos) << text;
    }
}

TEST_F(StartupEndToEndTest, UpdateTakesItsFoldersFromTheLogBesideTheUninstaller) {
    InstallProgram("7.10.16.0");
    // Where only administrators write, as the installer places it.
    SetText(kUninstallKey, L"UninstallString", L"C:\\Program Files (x86)\\Tools\\Uninstall.exe");
    const std::wstring log =
        L"// Uninstall Log File v1\r\n"
        L"// ############ WARNING: Do not delete or modify this file. ############\r\n"
        L"// Install Carpentix 7.10n\r\n"
        L"// Install Path : C:\\Custom\\Carpentix\r\n"
        L"// Shortcut Path : C:\\Custom\\Menu\r\n"
        L"// -------------------------------\r\n"
        L"0000:00ff:1 -- C:\\Custom\\Carpentix\r\n";
    const auto bytes = platform::WideToUtf16LeBytes(log, false);
    // The UTF-16LE byte order mark goes in front of the encoded text. The log sits beside the
    // uninstaller under the same name with .ulog, the place the registry's UninstallString points
    // to.
    writeFile(L"C:\\Program Files (x86)\\Tools\\Uninstall.ulog",
              "\xFF\xFE" + std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Both folders must exist, because the second run below shows that folders that are gone are
    // replaced by the defaults.
    fs::create_directories(host(L"C:\\Custom\\Carpentix"));
    fs::create_directories(host(L"C:\\Custom\\Menu"));

    ASSERT_EQ(RunInstaller().exitCode, 0);
    std::string text = ReadText(transcript());
    EXPECT_NE(text.find("installKind: 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("installFolder: C:\\Custom\\Carpentix\n"), std::string::npos) << text;
    EXPECT_NE(text.find("shortcutFolder: C:\\Custom\\Menu\n"), std::string::npos) << text;

    // Folders that are gone are not taken over: the defaults take their place.
    fs::remove_all(host(L"C:\\Custom"));
    ASSERT_EQ(RunInstaller().exitCode, 0);
    text = ReadText(transcript());
    EXPECT_NE(text.find("installKind: 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("installFolder: C:\\Program Files (x86)\\Quillon\\Carpentix 7\n"), std::string::npos) << text;
    EXPECT_NE(text.find("shortcutFolder: C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Quillon\\Carpentix 7\n"),
              std::string::npos)
        << text;
}

}  // namespace
