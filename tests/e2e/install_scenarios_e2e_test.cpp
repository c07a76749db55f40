// The real installer over an earlier installation and in custom mode,
// driven through the script view: an update that keeps what the user
// changed and builds on the earlier log, a reinstallation of the same
// version that replaces the earlier shortcuts, when the runtime setup runs
// again, and a custom installation into a typed folder with spaces.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "journal/uninstall_log_reader.h"
#include "platform/shell.h"
#include "platform/shell_link.h"
#include "platform/text.h"
#include "tests/e2e/installer_fixture.h"
#include "tests/support/dacl_text.h"

namespace {

using namespace e2e;

const std::wstring kFolder(kProductFolder);
const std::wstring kMainProgram = kFolder + L"\\Carpentix.exe";
const std::wstring kLog = kFolder + L"\\Uninstall.ulog";
const std::wstring kProgramsMenu = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
const std::wstring kStartMenu = kProgramsMenu + L"\\Quillon\\Carpentix 7";
const std::wstring kPublicDesktop = L"C:\\Users\\Public\\Desktop";
const std::wstring kSamples = kPublicDesktop + L"\\Carpentix Examples";
// The shortcuts this version makes.
const std::wstring kProductLink = L"Carpentix 7.10p.lnk";
const std::wstring kUninstallLink = L"Uninstall Carpentix.lnk";
// The runtime step's log text; the English table leaves it to the French.
const std::wstring kRuntimeText = L"Mise \u00e0 jour de DirectX...";
const std::string kRuntimeLine = "append page4.1015: Mise \xC3\xA0 jour de DirectX...\nappend page4.1015: OK\n";
const wchar_t* const kRuntimeKey = L"Software\\Microsoft\\DirectX";
// Read, change and delete for Users, not inherited.
const std::string kUserDataGrant = "(A;;0x13019f;;;BU)";
// Quick mode: start page, mode page, Install, then the end page and Exit.
const std::string kQuickInstall = "press next\npress next\npress next\npress next\npress exit\n";

class InstallScenarioTest : public InstallerRunTest {
protected:
    std::string Install(const std::string& script = kQuickInstall) {
        const ProgramResult result = RunInstaller(script);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ReadText(transcript());
    }

    bool Exists(const std::wstring& path) const { return fs::exists(host(path)); }

    static std::wstring ShellFolder(int csidl) {
        std::array<wchar_t, platform::MAX_PATH> path{};
        EXPECT_TRUE(platform::SUCCEEDED(
            platform::SHGetFolderPathW(nullptr, csidl, nullptr, platform::SHGFP_TYPE_CURRENT, path.data())));
        return path.data();
    }

    static platform::DWORD RuntimeSetupRuns() {
        return RegistryDword(platform::HKEY_LOCAL_MACHINE, kRuntimeKey, L"Setup runs").value_or(0);
    }

    static void SetRuntimeSetupRuns(platform::DWORD runs) {
        const platform::BYTE bytes[4] = {static_cast<platform::BYTE>(runs), static_cast<platform::BYTE>(runs >> 8),
                                         static_cast<platform::BYTE>(runs >> 16),
                                         static_cast<platform::BYTE>(runs >> 24)};
        SetValue(kRuntimeKey, L"Setup runs", platform::REG_DWORD, bytes, sizeof bytes);
    }

    // What the product's registration run was started with.
    static std::string RegistrationCommandLine() {
        const auto line = RegistryText(platform::HKEY_CLASSES_ROOT, L"Carpentix.Project", L"LastCommandLine");
        return line ? platform::WideToUtf8(*line) : "(none)";
    }

    // Backups the journal made in the temporary folder ("qu2B84.TMP") and
    // did not delete.
    std::vector<std::string> BackupsLeft() const {
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(host(ShellFolder(platform::CSIDL_LOCAL_APPDATA) + L"\\Temp"))) {
            std::string name = entry.path().filename().string();
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            if (name.starts_with("qu") && name.ends_with(".tmp")) left.push_back(name);
        }
        return left;
    }

    // The log's text, for what its reader does not give back.
    std::string LogText(const std::wstring& log) const {
        const std::string bytes = ReadText(host(log));
        std::u16string units;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8));
        }
        return platform::WideToUtf8(platform::Utf16ToWide(units));
    }

    static void MakeShortcut(const std::wstring& link, const std::wstring& target) {
        platform::ShellLink shortcut;
        ASSERT_TRUE(platform::SUCCEEDED(shortcut.SetPath(target.c_str())));
        ASSERT_TRUE(platform::SUCCEEDED(shortcut.Save(link.c_str())));
    }
};

std::vector<journal::ChangeEntry> EntriesAt(const journal::UninstallLog& log, const std::wstring& path) {
    std::vector<journal::ChangeEntry> found;
    std::copy_if(log.entries.begin(), log.entries.end(), std::back_inserter(found),
                 [&path](const journal::ChangeEntry& entry) { return entry.path == path; });
    return found;
}

TEST_F(InstallScenarioTest, AnUpdateKeepsTheUsersChangesAndBuildsOnTheEarlierLog) {
    InstallProgram("7.10.15.3");
    const std::wstring settings = ShellFolder(platform::CSIDL_APPDATA) + L"\\Quillon\\Carpentix 7\\Settings.xml";
    const std::wstring formerModule = kFolder + L"\\Lang\\Carpentix_pt.dll";
    WriteEarlierLog(L"Carpentix 7.10o", kStartMenu,
                    {L"00ff:1 -- " + kFolder, L"0101:1 -- " + kMainProgram, L"0100:1 -- " + formerModule,
                     L"0103:1 -- " + settings, L"07ff:1 -- " + kRuntimeText});
    const std::string changed = "<settings units=\"inch\" grid=\"5\"/>\r\n";
    writeFile(settings, changed);
    ASSERT_EQ(testing_support::DaclText(settings).find(kUserDataGrant), std::string::npos);

    const std::string text = Install();
    EXPECT_TRUE(text.ends_with("frame-end: 1\n")) << text;

    // The user's file as they left it, open to Users again; no examples.
    EXPECT_EQ(readFile(settings), changed);
    EXPECT_NE(testing_support::DaclText(settings).find(kUserDataGrant), std::string::npos)
        << testing_support::DaclText(settings);
    EXPECT_FALSE(Exists(kSamples));

    // The product hears which version it replaces.
    EXPECT_EQ(RegistrationCommandLine(),
              "\"" + platform::WideToUtf8(kMainProgram) + "\" /Register /Background /update=0007000a000f0003");

    // The earlier entries this run did not redo come first, in their order;
    // the main program is listed once, by this run.
    const journal::UninstallLog log = journal::ReadUninstallLog(kLog);
    EXPECT_FALSE(log.stoppedAtLine.has_value());
    ASSERT_GE(log.entries.size(), 4u);
    auto entry = log.entries.begin();
    EXPECT_EQ(entry->kind, journal::Folder);
    EXPECT_EQ(entry->path, kFolder);
    EXPECT_EQ((++entry)->path, formerModule);
    EXPECT_EQ((++entry)->path, settings);
    EXPECT_EQ(entry->kind, journal::File);
    EXPECT_EQ(entry->value, 3);
    EXPECT_TRUE(entry->succeeded);
    EXPECT_EQ((++entry)->kind, journal::RuntimeSetup);
    EXPECT_EQ(entry->path, kRuntimeText);
    EXPECT_EQ(EntriesAt(log, kMainProgram).size(), 1u);
    EXPECT_EQ(EntriesAt(log, settings).size(), 1u);
    EXPECT_NE(LogText(kLog).find("// Install Carpentix 7.10p -- Update (Carpentix 7.10o)\r\n"), std::string::npos)
        << LogText(kLog);
}

TEST_F(InstallScenarioTest, AReinstallationReplacesTheEarlierShortcuts) {
    InstallProgram("7.10.16.1");
    // The earlier shortcuts under names of their own, so that their going
    // is seen apart from the new ones' coming.
    const std::vector<std::wstring> earlier = {kStartMenu + L"\\Carpentix.lnk", kStartMenu + L"\\Remove Carpentix.lnk",
                                               kPublicDesktop + L"\\Carpentix 7.lnk"};
    fs::create_directories(host(kStartMenu));
    for (const std::wstring& link : earlier) MakeShortcut(link, kMainProgram);
    WriteEarlierLog(L"Carpentix 7.10p", kStartMenu,
                    {L"02ff:1 -- " + earlier[0], L"03ff:1 -- " + earlier[1], L"04ff:1 -- " + earlier[2],
                     L"07ff:1 -- " + kRuntimeText});

    const std::string text = Install();
    EXPECT_TRUE(text.ends_with("frame-end: 1\n")) << text;

    for (const std::wstring& link :
         {kStartMenu + L"\\" + kProductLink, kStartMenu + L"\\" + kUninstallLink, kPublicDesktop + L"\\" + kProductLink}) {
        EXPECT_TRUE(Exists(link)) << platform::WideToUtf8(link);
    }
    for (const std::wstring& link : earlier) EXPECT_FALSE(Exists(link)) << platform::WideToUtf8(link);
    EXPECT_EQ(BackupsLeft(), std::vector<std::string>{});
    // The new log lists only the new shortcuts.
    const journal::UninstallLog log = journal::ReadUninstallLog(kLog);
    for (const std::wstring& link : earlier) EXPECT_TRUE(EntriesAt(log, link).empty()) << platform::WideToUtf8(link);
}

// Whether the runtime setup runs over an earlier installation whose log
// tells how its own setup ended: an update trusts a successful one, a
// reinstallation of the same version repairs.
struct RuntimeCase {
    const char* what;
    const char* installedVersion;
    const wchar_t* earlierResult;
    bool runs;
};

void PrintTo(const RuntimeCase& c, std::ostream* out) { *out << c.what; }

class InstallScenarioRuntimeTest : public InstallScenarioTest, public testing::WithParamInterface<RuntimeCase> {};

TEST_P(InstallScenarioRuntimeTest, RunsUnlessAnUpdateFollowsASuccessfulSetup) {
    const RuntimeCase& c = GetParam();
    InstallProgram(c.installedVersion);
    WriteEarlierLog(L"Carpentix 7.10o", kStartMenu, {std::wstring(L"07ff:") + c.earlierResult + L" -- " + kRuntimeText});
    SetRuntimeSetupRuns(3);

    const std::string text = Install();
    EXPECT_TRUE(text.ends_with("frame-end: 1\n")) << text;
    EXPECT_EQ(text.find(kRuntimeLine) != std::string::npos, c.runs) << text;
    EXPECT_EQ(RuntimeSetupRuns(), c.runs ? 4u : 3u);
    // The log keeps one runtime entry: this run's, or the earlier one.
    const journal::UninstallLog log = journal::ReadUninstallLog(kLog);
    EXPECT_EQ(std::count_if(log.entries.begin(), log.entries.end(),
                            [](const journal::ChangeEntry& e) { return e.kind == journal::RuntimeSetup; }),
              1);
}

INSTANTIATE_TEST_SUITE_P(
    EarlierSetups, InstallScenarioRuntimeTest,
    testing::Values(RuntimeCase{"an update after a successful setup", "7.10.15.3", L"1", false},
                    RuntimeCase{"an update after a failed setup", "7.10.15.3", L"0", true},
                    RuntimeCase{"the same version after a successful setup", "7.10.16.1", L"1", true}),
    [](const testing::TestParamInfo<RuntimeCase>& tested) {
        // "an update after..." becomes "AnUpdateAfter...".
        std::string name;
        bool wordStart = true;
        for (const char* c = tested.param.what; *c != '\0'; ++c) {
            const auto letter = static_cast<unsigned char>(*c);
            if (std::isalnum(letter)) name += static_cast<char>(wordStart ? std::toupper(letter) : letter);
            wordStart = !std::isalnum(letter);
        }
        return name;
    });

TEST_F(InstallScenarioTest, ACustomInstallationGoesWhereTheUserSaid) {
    const std::wstring folder = L"C:\\My Programs\\Carpentix Seven";
    const std::wstring menu = kProgramsMenu + L"\\Tools\\Quillon\\Carpentix 7";
    fs::create_directories(host(kProgramsMenu + L"\\Tools"));
    const std::string text = Install(
        "press next\nclick page1.1019\npress next\n"
        "type page2.1007 " + platform::WideToUtf8(folder) + "\npress next\n"
        "click page3.1006\nchooser select " + platform::WideToUtf8(kProgramsMenu) + "\\Tools\nchooser ok\n"
        "click page3.1010\npress next\n"
        "press next\npress next\npress exit\n");
    EXPECT_TRUE(text.ends_with("frame-end: 1\n")) << text;

    EXPECT_EQ(readFile(folder + L"\\Carpentix.exe"), ReadText(BuildDirectory() / "product" / "Carpentix.exe"));
    EXPECT_EQ(readFile(folder + L"\\Uninstall.exe"), ReadText(BuildDirectory() / "product" / "Uninstall.exe"));
    EXPECT_FALSE(Exists(kFolder));

    // Both menu shortcuts in the chosen folder, none on either desktop.
    EXPECT_TRUE(Exists(menu + L"\\" + kProductLink));
    EXPECT_TRUE(Exists(menu + L"\\" + kUninstallLink));
    EXPECT_FALSE(Exists(kStartMenu));
    EXPECT_FALSE(Exists(kPublicDesktop + L"\\" + kProductLink));
    EXPECT_FALSE(Exists(ShellFolder(platform::CSIDL_DESKTOPDIRECTORY) + L"\\" + kProductLink));

    // Paths with spaces reach the product and the system quoted.
    EXPECT_EQ(RegistrationCommandLine(),
              "\"" + platform::WideToUtf8(folder) + "\\Carpentix.exe\" /Register /Background");
    EXPECT_EQ(RegistryText(platform::HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString"),
              L"\"" + folder + L"\\Uninstall.exe\"");
    const journal::UninstallLog log = journal::ReadUninstallLog(folder + L"\\Uninstall.ulog");
    EXPECT_EQ(log.installFolder, folder);
    EXPECT_EQ(log.shortcutFolder, menu);
}

}  // namespace
