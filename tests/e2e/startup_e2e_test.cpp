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
#include "platform/posix/machine.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::BuildDirectory;
using testing_support::ProgramResult;
using testing_support::RunningProgram;

const wchar_t* const kProductFolder = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7";
const wchar_t* const kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Carpentix 7";

// Reaching the wizard is announced by the wizard entry with the installation
// state, one field a line, installKind first. Until the wizard's pages exist,
// an information box then lists the same state.
const std::string kWizardEntry = "wizard\ninstallKind: ";
const std::string kWizardBox = "message-box icon=information buttons=ok default=0 owner=none caption=";
const std::string kWizardBoxInEnglish = kWizardBox + "\"Installer \xE2\x80\x93 Carpentix 7.10p\"\n";
const std::string kWizardText = "text: installKind: ";

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where the transcript's wizard entry begins; npos when the run never
// reached the wizard.
std::size_t WizardEntryAt(const std::string& text) {
    if (text.starts_with(kWizardEntry)) return 0;
    const std::size_t found = text.find("\n" + kWizardEntry);
    return found == std::string::npos ? found : found + 1;
}

bool ShowsWizard(const std::string& text) {
    return WizardEntryAt(text) != std::string::npos || text.find(kWizardText) != std::string::npos;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

class StartupEndToEndTest : public testing_support::MachineTest {
protected:
    fs::path work() const { return machineDirectory().parent_path(); }

    // Starts the installer with its own script and transcript.
    std::unique_ptr<RunningProgram> StartInstaller(const std::string& name, const std::string& script) {
        const fs::path scriptFile = work() / (name + ".script");
        std::ofstream(scriptFile) << script;
        ::setenv("INSTALLER_SCRIPT", scriptFile.c_str(), 1);
        ::setenv("INSTALLER_TRANSCRIPT", transcript(name).c_str(), 1);
        return std::make_unique<RunningProgram>(BuildDirectory() / "InstallCarpentix7.10p",
                                                std::vector<std::string>{});
    }

    ProgramResult RunInstaller(const std::string& script = "") {
        return StartInstaller("installer", script)->Wait();
    }

    fs::path transcript(const std::string& name = "installer") const { return work() / (name + ".transcript"); }

    // Waits until the transcript holds the text (the script view flushes
    // every line).
    bool TranscriptShows(const std::string& name, const std::string& text, int times = 1) const {
        for (int i = 0; i < 300; ++i) {
            const std::string content = ReadText(transcript(name));
            std::size_t found = 0;
            for (auto at = content.find(text); at != std::string::npos; at = content.find(text, at + 1)) ++found;
            if (found >= static_cast<std::size_t>(times)) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // The stand-in product running from its folder on this machine, counted
    // in the instance counter once it says so.
    std::unique_ptr<RunningProgram> StartProduct() {
        const fs::path folder = host(kProductFolder);
        fs::create_directories(folder);
        fs::copy_file(BuildDirectory() / "product" / "Carpentix.exe", folder / "Carpentix.exe",
                      fs::copy_options::overwrite_existing);
        auto product = std::make_unique<RunningProgram>(folder / "Carpentix.exe", std::vector<std::string>{"/Verbose"});
        for (int i = 0; i < 200 && product->OutputSoFar().find("running;") == std::string::npos; ++i) {
            std::this_thread::sleep_for(25ms);
        }
        EXPECT_NE(product->OutputSoFar().find("running;"), std::string::npos);
        return product;
    }

    void CloseProduct(RunningProgram& product) {
        std::ofstream(host(kProductFolder) / "Carpentix.close") << "";
        EXPECT_EQ(product.Wait().exitCode, 0);
    }

    // An installed main program of the given version (empty: without
    // version resource), registered as an earlier installation would.
    void InstallProgram(const std::string& version) {
        const fs::path program = host(kProductFolder) / "Carpentix.exe";
        fs::create_directories(program.parent_path());
        fs::copy_file(BuildDirectory() / "product" / "Carpentix.exe", program, fs::copy_options::overwrite_existing);
        std::vector<std::string> args{"version", program.string()};
        if (version.empty()) {
            args.push_back("--remove");
        } else {
            for (const char* option : {"--file-version", "--product-version"}) {
                args.push_back(option);
                args.push_back(version);
            }
            for (const char* text : {"--translation", "0409:04b0", "--string", "040904b0:ProductName=Carpentix",
                                     "--string"}) {
                args.push_back(text);
            }
            args.push_back("040904b0:ProductVersion=" + version);
        }
        ASSERT_EQ(testing_support::RunProgram(BuildDirectory() / "tools" / "resstamp", args).exitCode, 0);
        SetText(L"Software\\Quillon", L"Carpentix 7 Path", std::wstring(kProductFolder) + L"\\Carpentix.exe");
    }

    static void SetText(const wchar_t* key, const wchar_t* name, const std::wstring& value) {
        const auto bytes = platform::WideToUtf16LeBytes(value, true);
        SetValue(key, name, platform::REG_SZ, bytes.data(), bytes.size());
    }

    static void SetValue(const wchar_t* key, const wchar_t* name, platform::DWORD type, const void* data,
                         std::size_t size) {
        platform::HKEY handle = nullptr;
        ASSERT_EQ(platform::RegCreateKeyExW(platform::HKEY_LOCAL_MACHINE, key, 0, platform::KEY_ALL_ACCESS, &handle,
                                            nullptr),
                  0);
        EXPECT_EQ(platform::RegSetValueExW(handle, name, type, static_cast<const platform::BYTE*>(data),
                                           static_cast<platform::DWORD>(size)),
                  0);
        platform::RegCloseKey(handle);
    }
};

TEST_F(StartupEndToEndTest, FreshMachineReachesTheWizardWithTheDefaults) {
    const ProgramResult result = RunInstaller();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string text = ReadText(transcript());
    const std::size_t entry = WizardEntryAt(text);
    ASSERT_NE(entry, std::string::npos) << text;
    EXPECT_EQ(text.find(kWizardEntry + "0\n"), entry) << text;
    EXPECT_NE(text.find("\ninstallFolder: C:\\Program Files (x86)\\Quillon\\Carpentix 7\n"), std::string::npos);
    EXPECT_LT(entry, text.find(kWizardBox)) << text;  // the entry comes first
    EXPECT_NE(text.find(kWizardBoxInEnglish + kWizardText + "0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  installFolder: C:\\Program Files (x86)\\Quillon\\Carpentix 7\n"), std::string::npos);
    EXPECT_NE(text.find("  instanceLock: owned\n"), std::string::npos);
    EXPECT_EQ(CountOf(text, "message-box"), 1u) << text;  // the wizard's, no other
}

TEST_F(StartupEndToEndTest, TwoInstallersAtOnceExactlyOneProceedsAndRetryGoesOnOnceTheProductCloses) {
    auto product = StartProduct();
    // The winner holds the lock while the product's warning is on screen.
    const fs::path go = work() / "go";
    const std::string script = "answer retry\nwait-for " + go.string() + "\nanswer retry\n";
    auto first = StartInstaller("first", script);
    auto second = StartInstaller("second", script);

    const std::string busy = "text: The requested resource is in use.";
    bool firstBusy = false;
    for (int i = 0; i < 300; ++i) {
        if (ReadText(transcript("first")).find(busy) != std::string::npos) {
            firstBusy = true;
            break;
        }
        if (ReadText(transcript("second")).find(busy) != std::string::npos) break;
        std::this_thread::sleep_for(50ms);
    }
    auto& loser = firstBusy ? first : second;
    auto& winner = firstBusy ? second : first;
    const std::string winnerName = firstBusy ? "second" : "first";
    const std::string loserName = firstBusy ? "first" : "second";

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
    CloseProduct(*product);
    std::ofstream(go) << "";
    EXPECT_EQ(winner->Wait().exitCode, 0);
    const std::string wonText = ReadText(transcript(winnerName));
    EXPECT_NE(wonText.find(kWizardEntry + "0\n"), std::string::npos) << wonText;
    EXPECT_NE(wonText.find(kWizardBoxInEnglish + kWizardText + "0\n"), std::string::npos) << wonText;
    EXPECT_EQ(wonText.find(busy), std::string::npos);
}

TEST_F(StartupEndToEndTest, ProductRunningAndCancelEndsWithoutWizard) {
    auto product = StartProduct();
    const ProgramResult result = RunInstaller("answer cancel\n");
    EXPECT_EQ(result.exitCode, 0);
    const std::string text = ReadText(transcript());
    EXPECT_NE(text.find("message-box icon=warning buttons=retry-cancel default=0 owner=active "
                        "caption=\"Installer \xE2\x80\x93 Carpentix 7.10p\""),
              std::string::npos)
        << text;
    EXPECT_FALSE(ShowsWizard(text)) << text;
    CloseProduct(*product);
}

TEST_F(StartupEndToEndTest, WithoutAdministratorRightsTextIsShownAndNothingElse) {
    for (const char* setting : {"token.administrator", "token.elevated"}) {
        SCOPED_TRACE(setting);
        ASSERT_TRUE(platform::posix::SetSetting(setting, "no"));
        const ProgramResult result = RunInstaller();
        EXPECT_EQ(result.exitCode, 0);
        const std::string text = ReadText(transcript());
        EXPECT_NE(text.find("text: You should have Administrator Rights in order to proceed to Installation."),
                  std::string::npos)
            << text;
        EXPECT_FALSE(ShowsWizard(text)) << text;
        ASSERT_TRUE(platform::posix::SetSetting(setting, "yes"));
    }
}

TEST_F(StartupEndToEndTest, MachinesThatCannotRunTheInstallerEndItWithTheirExitCodes) {
    struct Case {
        const char* setting;
        const char* value;
        int hostExitStatus;
        const char* expected;
    };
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
        const std::string before = platform::posix::GetSetting(c.setting).value_or("");
        ASSERT_TRUE(platform::posix::SetSetting(c.setting, c.value));
        const ProgramResult result = RunInstaller();
        EXPECT_EQ(result.exitCode, c.hostExitStatus);
        const std::string text = ReadText(transcript());
        EXPECT_NE(text.find("message-box icon=error buttons=ok"), std::string::npos) << text;
        EXPECT_NE(text.find("caption=none"), std::string::npos) << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        EXPECT_FALSE(ShowsWizard(text)) << text;
        ASSERT_TRUE(platform::posix::SetSetting(c.setting, before));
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
        InstallProgram(c.version);
        ASSERT_EQ(RunInstaller().exitCode, 0);
        const std::string text = ReadText(transcript());
        EXPECT_NE(text.find("installKind: " + c.kind + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("installedFileVersion: " + c.fileVersion + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("installedVersionName: " + c.versionName + "\n"), std::string::npos) << text;
    }
}

TEST_F(StartupEndToEndTest, RecordedLanguageOfAnEarlierInstallation) {
    ASSERT_TRUE(platform::posix::SetSetting("user.langid", "0x0409"));
    struct Case {
        platform::DWORD recorded;
        const char* productLanguage;
    };
    // German has installer texts; Polish is a product language without
    // them (English then, silently); 6 is no product language.
    const Case cases[] = {{2, "2"}, {15, "1"}, {6, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recorded);
        SetValue(kUninstallKey, L"QuLanguage", platform::REG_DWORD, &c.recorded, sizeof c.recorded);
        ASSERT_EQ(RunInstaller().exitCode, 0);
        const std::string text = ReadText(transcript());
        EXPECT_NE(text.find(std::string("productLanguage: ") + c.productLanguage + "\n"), std::string::npos) << text;
        // The wizard's box, no other.
        EXPECT_EQ(CountOf(text, "message-box"), 1u) << text;
        EXPECT_NE(text.find(kWizardBox), std::string::npos) << text;
    }
}

TEST_F(StartupEndToEndTest, UpdateTakesItsFoldersFromTheLogBesideTheUninstaller) {
    InstallProgram("7.10.16.0");
    SetText(kUninstallKey, L"UninstallString", L"C:\\Tools\\Uninstall.exe");
    const std::wstring log =
        L"// Uninstall Log File v1\r\n"
        L"// ############ WARNING: Do not delete or modify this file. ############\r\n"
        L"// Install Carpentix 7.10n\r\n"
        L"// Install Path : C:\\Custom\\Carpentix\r\n"
        L"// Shortcut Path : C:\\Custom\\Menu\r\n"
        L"// -------------------------------\r\n"
        L"0000:00ff:1 -- C:\\Custom\\Carpentix\r\n";
    const auto bytes = platform::WideToUtf16LeBytes(log, false);
    writeFile(L"C:\\Tools\\Uninstall.ulog",
              "\xFF\xFE" + std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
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
