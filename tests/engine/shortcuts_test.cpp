// The shortcut step: which of the three shortcuts appear for the user's
// choices, what each link file says, what the journal records, the desktop
// folder's fallback, and an earlier installation's shortcuts moved away.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/install_state.h"
#include "app/languages.h"
#include "engine/shortcuts.h"
#include "journal/change_journal.h"
#include "platform/com.h"
#include "platform/error.h"
#include "platform/faults.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/shell.h"
#include "platform/shell_link.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wine.h"

namespace {

// Each link's expected working directory, for both targets.
constexpr const wchar_t* kInstall = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7";
// Reason given for skipping link read-back under Wine; under Wine, creation and the journal are
// still checked before the skip.
constexpr const char* kLinkTexts =
    "IShellLinkW saves its texts with the terminating null counted and the target's attributes as 0";
constexpr const wchar_t* kMenu = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Carpentix 7";

// The three journal fields the tests compare, in the journal's order.
struct ExpectedEntry {
    journal::ChangeKind kind;
    std::wstring path;
    bool succeeded;
};

class ShortcutsTest : public testing_support::MachineTest {
protected:
    // The targets are real files, and the shortcut folder is the Start-menu folder kMenu.
    void SetUp() override {
        MachineTest::SetUp();
        app::SetLanguage(app::kEnglish);
        programs.mainProgram = std::wstring(kInstall) + L"\\Carpentix.exe";
        programs.uninstaller = std::wstring(kInstall) + L"\\Uninstall.exe";
        writeFile(programs.mainProgram, "main program");
        writeFile(programs.uninstaller, "uninstaller");
        state.shortcutFolder = kMenu;
    }

    // Parses the raw bytes of the link file; nullopt when they are not a readable link.
    std::optional<platform::ShellLinkData> Link(const std::wstring& path) const {
        const std::string text = readFile(path);
        return platform::ReadShellLink(std::span(reinterpret_cast<const std::byte*>(text.data()), text.size()));
    }

    // Only the target and working directory are checked; a link that cannot be parsed stops this
    // helper.
    void ExpectLinkTo(const std::wstring& path, const std::wstring& target) const {
        const auto link = Link(path);
        ASSERT_TRUE(link.has_value()) << platform::WideToUtf8(path);
        EXPECT_EQ(link->target, target);
        EXPECT_EQ(link->workingDirectory, kInstall);
    }

    // The journal's entries other than the folders it made on the way.
    std::vector<ExpectedEntry> ShortcutEntries() const {
        std::vector<ExpectedEntry> found;
        for (const auto& entry : journal.entries()) {
            if (entry.kind != journal::Folder) found.push_back({entry.kind, entry.path, entry.succeeded});
        }
        return found;
    }

    // Compares in order; a size mismatch stops before any index is read.
    void ExpectEntries(const std::vector<ExpectedEntry>& expected) const {
        const auto found = ShortcutEntries();
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].kind, expected[i].kind) << i;
            EXPECT_EQ(found[i].path, expected[i].path) << i;
            EXPECT_EQ(found[i].succeeded, expected[i].succeeded) << i;
        }
    }

    static bool Exists(const std::wstring& path) { return platform::PathFileExistsW(path.c_str()); }

    app::InstallState state;
    engine::ExtractedPrograms programs;
    journal::CChangeJournal journal;
};

// The product link's name differs from the main program file's name, Carpentix.exe.
const std::wstring kMenuProduct = std::wstring(kMenu) + L"\\Carpentix 7.10p.lnk";
const std::wstring kMenuUninstaller = std::wstring(kMenu) + L"\\Uninstall Carpentix.lnk";
// The shared desktop as the system spells it (Wine: C:\users\Public\Desktop).
std::wstring CommonDesktop() {
    // Zero-filled so a failed lookup yields an empty path; the EXPECT records the failure.
    wchar_t path[platform::MAX_PATH] = {};
    EXPECT_EQ(platform::SHGetFolderPathW(nullptr, platform::CSIDL_COMMON_DESKTOPDIRECTORY, nullptr,
                                         platform::SHGFP_TYPE_CURRENT, path),
              platform::S_OK);
    return path;
}

const std::wstring kDesktopProduct = CommonDesktop() + L"\\Carpentix 7.10p.lnk";

TEST_F(ShortcutsTest, MakesTheChosenShortcutsAndRecordsEachInTheJournal) {
    struct Case {
        bool menu;
        bool desktop;
        std::vector<ExpectedEntry> entries;
    };
    const std::vector<Case> cases{
        {true, true,
         {{journal::ProgramShortcut, kMenuProduct, true},
          {journal::UninstallShortcut, kMenuUninstaller, true},
          {journal::DesktopShortcut, kDesktopProduct, true}}},
        {true, false, {{journal::ProgramShortcut, kMenuProduct, true}, {journal::UninstallShortcut, kMenuUninstaller, true}}},
        {false, true, {{journal::DesktopShortcut, kDesktopProduct, true}}},
        {false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "menu " << c.menu << ", desktop " << c.desktop);
        // Undoes the previous case's links and folders so each case starts from the same machine.
        journal.Rollback();
        state.menuShortcut = c.menu;
        state.desktopShortcut = c.desktop;

        EXPECT_TRUE(engine::CreateShortcuts(state, programs, journal));

        ExpectEntries(c.entries);
        // The menu folder exists only when the menu shortcuts were chosen, so it is made on
        // demand.
        EXPECT_EQ(platform::PathIsDirectoryW(kMenu), c.menu);
        EXPECT_EQ(Exists(kMenuProduct), c.menu);
        EXPECT_EQ(Exists(kDesktopProduct), c.desktop);
    }

    // What the links say, read back.
    journal.Rollback();
    state.menuShortcut = true;
    state.desktopShortcut = true;
    ASSERT_TRUE(engine::CreateShortcuts(state, programs, journal));
    // Placed after creation, so under Wine only reading the links back is skipped.
    SKIP_UNDER_WINE(kLinkTexts);
    ExpectLinkTo(kMenuProduct, programs.mainProgram);
    ExpectLinkTo(kMenuUninstaller, programs.uninstaller);
    ExpectLinkTo(kDesktopProduct, programs.mainProgram);
}

TEST_F(ShortcutsTest, TheDesktopShortcutFallsBackToTheUsersDesktopAndFailsWithoutEither) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    state.menuShortcut = true;
    state.desktopShortcut = true;
    // With no shared desktop, the desktop link must go to the user's desktop instead.
    ASSERT_TRUE(setSetting("folder.common_desktopdirectory", "none"));
    const auto userDesktop = setting("folder.desktopdirectory");
    ASSERT_TRUE(userDesktop.has_value());
    const std::wstring userLink = platform::Utf8ToWide(*userDesktop) + L"\\Carpentix 7.10p.lnk";

    EXPECT_TRUE(engine::CreateShortcuts(state, programs, journal));
    ExpectLinkTo(userLink, programs.mainProgram);
    // The desktop link is recorded last, under the fallback path.
    EXPECT_EQ(ShortcutEntries().back().path, userLink);

    journal.Rollback();
    ASSERT_TRUE(setSetting("folder.desktopdirectory", "none"));
    // Returns false even though the Start-menu shortcuts still succeed.
    EXPECT_FALSE(engine::CreateShortcuts(state, programs, journal));
    // The Start-menu shortcuts are made all the same; the desktop one is not
    // recorded, as it has nowhere to go.
    ExpectEntries({{journal::ProgramShortcut, kMenuProduct, true}, {journal::UninstallShortcut, kMenuUninstaller, true}});
    EXPECT_FALSE(Exists(userLink));
}

TEST_F(ShortcutsTest, AShortcutThatCannotBeWrittenIsCommittedAsFailedAndTheOthersGoOn) {
    state.menuShortcut = true;
    state.desktopShortcut = true;
    // Only the product link in the menu is refused; the uninstaller link shares that folder and is
    // still written.
    platform::faults::Add({platform::faults::Operation::FileCreate, 1, platform::ERROR_ACCESS_DENIED, kMenuProduct});

    EXPECT_FALSE(engine::CreateShortcuts(state, programs, journal));

    // The failed link is committed with an empty path and succeeded false; the later shortcuts are
    // made all the same.
    ExpectEntries({{journal::ProgramShortcut, L"", false},
                   {journal::UninstallShortcut, kMenuUninstaller, true},
                   {journal::DesktopShortcut, kDesktopProduct, true}});
    EXPECT_FALSE(Exists(kMenuProduct));
}

TEST_F(ShortcutsTest, AnEarlierInstallationsShortcutsAreMovedAwayBeforeTheNewOnesAreWritten) {
    SKIP_UNDER_WINE(kLinkTexts);
    const std::wstring oldMenu = std::wstring(kMenu) + L"\\Carpentix 7.10n.lnk";
    const std::wstring oldUninstaller = std::wstring(kMenu) + L"\\Uninstall Carpentix.lnk";
    const std::wstring oldDesktop = CommonDesktop() + L"\\Carpentix 7.10n.lnk";
    writeFile(oldMenu, "old menu link");
    writeFile(oldUninstaller, "old uninstaller link");
    writeFile(oldDesktop, "old desktop link");
    const std::wstring log = std::wstring(kInstall) + L"\\Uninstall.ulog";
    // An earlier installation's log whose three entries name the old menu, uninstaller and desktop
    // links; ReadLog must yield all three as earlier entries.
    writeFile(log, "// Uninstall Log File v1\r\n// warning\r\n// Install Carpentix 7.10n\r\n"
                   "// Install Path : C:\\Program Files (x86)\\Quillon\\Carpentix 7\r\n"
                   "// Shortcut Path : " + platform::WideToUtf8(kMenu) + "\r\n// ---\r\n"
                   "0000:02ff:1 -- " + platform::WideToUtf8(oldMenu) + "\r\n"
                   "0001:03ff:1 -- " + platform::WideToUtf8(oldUninstaller) + "\r\n"
                   "0002:04ff:1 -- " + platform::WideToUtf8(oldDesktop) + "\r\n");
    journal.ReadLog(log);
    ASSERT_EQ(journal.earlierEntries().size(), 3u);
    state.menuShortcut = true;
    state.desktopShortcut = true;

    EXPECT_TRUE(engine::CreateShortcuts(state, programs, journal));

    // The old 7.10n links share no name with the new ones, yet they are gone.
    EXPECT_FALSE(Exists(oldMenu));
    EXPECT_FALSE(Exists(oldDesktop));
    ExpectLinkTo(kMenuProduct, programs.mainProgram);
    ExpectLinkTo(kMenuUninstaller, programs.uninstaller);
    ExpectLinkTo(kDesktopProduct, programs.mainProgram);
    // Backups are read in journal order, which shows that each old link, including the uninstaller
    // link overwritten under the same name, was saved first.
    std::vector<std::string> backups;
    for (const auto& entry : journal.entries()) {
        if (!entry.backupPath.empty()) backups.push_back(readFile(entry.backupPath));
    }
    EXPECT_EQ(backups, (std::vector<std::string>{"old menu link", "old uninstaller link", "old desktop link"}));

}

TEST_F(ShortcutsTest, CreateShortcutNamesTheLinkAndRefusesWhatCannotBeMade) {
    SKIP_UNDER_WINE(kLinkTexts);
    const std::wstring folder = L"C:\\Links";
    ASSERT_TRUE(platform::CreateDirectoryW(folder.c_str()));
    // Room left in a 259-character link path for a name before ".lnk".
    const std::size_t room = platform::MAX_PATH - 1 - folder.size() - 1 - 4;
    struct Case {
        std::wstring target;
        std::optional<std::wstring> name;
        std::optional<std::wstring> linkPath;
    };
    const std::vector<Case> cases{
        {programs.mainProgram, std::nullopt, folder + L"\\Carpentix.lnk"},
        {programs.mainProgram, L"Mein \u00DCberblick", folder + L"\\Mein \u00DCberblick.lnk"},
        {programs.mainProgram, std::wstring(room, L'n'), folder + L"\\" + std::wstring(room, L'n') + L".lnk"},
        {programs.mainProgram, std::wstring(room + 1, L'n'), std::nullopt},
        {L"", L"Nothing", std::nullopt},
        {programs.mainProgram, L"No folder\\x", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto made = engine::CreateShortcut(c.target, folder, c.name);
        EXPECT_EQ(made, c.linkPath) << platform::WideToUtf8(c.name.value_or(L"(none)"));
        if (made) ExpectLinkTo(*made, c.target);
    }
}

TEST_F(ShortcutsTest, CreateShortcutLeavesTheThreadsComponentLibraryAsItFoundIt) {
    const std::wstring folder = L"C:\\Links";
    ASSERT_TRUE(platform::CreateDirectoryW(folder.c_str()));
    ASSERT_TRUE(engine::CreateShortcut(programs.mainProgram, folder).has_value());
    // S_OK means the thread was not initialized, so CreateShortcut undid its own initialization.
    EXPECT_EQ(platform::CoInitializeEx(nullptr, platform::COINIT_APARTMENTTHREADED), platform::S_OK);
    platform::CoUninitialize();

    // A thread in the other model cannot have the link object.
    ASSERT_EQ(platform::CoInitializeEx(nullptr, platform::COINIT_MULTITHREADED), platform::S_OK);
    EXPECT_FALSE(engine::CreateShortcut(programs.mainProgram, folder, L"Other").has_value());
    EXPECT_FALSE(Exists(folder + L"\\Other.lnk"));
    platform::CoUninitialize();
    // S_OK again shows the failed call left neither its own initialization nor a changed model
    // behind.
    EXPECT_EQ(platform::CoInitializeEx(nullptr, platform::COINIT_APARTMENTTHREADED), platform::S_OK);
    platform::CoUninitialize();
}

}  // namespace
