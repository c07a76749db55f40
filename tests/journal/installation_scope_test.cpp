// Which entries of a log lie in the installation's scope: the elevated
// installer and uninstaller act on nothing else, however it came into a log.

#include <gtest/gtest.h>

#include <list>
#include <string>

#include "journal/change_journal.h"
#include "journal/installation_scope.h"
#include "tests/support/machine_fixture.h"

namespace {

using journal::ChangeEntry;
using journal::ChangeKind;
using journal::InstallationScope;

const std::wstring kInstall = L"C:\\Apps\\Carpentix 7";
const std::wstring kMenu = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Quillon\\Carpentix 7";

// Builds an entry with only kind, path and result set; every other field keeps its ChangeEntry
// default. The result defaults to succeeded so that the table below tests where an entry lies and
// nothing else.
ChangeEntry Entry(ChangeKind kind, std::wstring path, bool succeeded = true) {
    ChangeEntry entry;
    entry.kind = kind;
    entry.path = std::move(path);
    entry.succeeded = succeeded;
    return entry;
}

class InstallationScopeTest : public testing_support::MachineTest {
protected:
    // Each test gets its own scope, so folders that AddFoldersMadeOnDesktop adds in one test never
    // reach another.
    InstallationScope scope_ = InstallationScope::ForProduct(kInstall, kMenu);
};

TEST_F(InstallationScopeTest, AllowsOnlyWhatLiesInTheInstallationsFolders) {
    struct Case {
        ChangeKind kind;
        std::wstring path;
        bool allowed;
    };
    const std::wstring desktop = L"C:\\Users\\Public\\Desktop";
    // The answer depends on the kind as well as the path. The same desktop link is allowed as a
    // DesktopShortcut but refused as a File. A shortcut one folder deeper is refused. A ".." path
    // that climbs out of the installation folder is refused, and so is the sibling folder named
    // with " Old". A relative path is refused. An UninstallKey entry is allowed with an empty
    // path.
    const Case cases[] = {
        {journal::File, kInstall + L"\\Carpentix.exe", true},
        {journal::File, kInstall + L"\\Lang\\Carpentix_de.dll", true},
        {journal::Folder, kInstall, true},
        {journal::Folder, L"C:\\Apps", true},  // made on the way to the installation folder
        {journal::ProgramShortcut, kMenu + L"\\Carpentix 7.10p.lnk", true},
        {journal::File, L"C:\\ProgramData\\Quillon\\Carpentix 7\\Materials.qlib", true},
        {journal::DesktopShortcut, desktop + L"\\Carpentix 7.10p.lnk", true},
        {journal::DesktopShortcut, desktop + L"\\Carpentix 7.lnk", true},  // an earlier version's name
        {journal::File, desktop + L"\\Carpentix 7.lnk", false},
        {journal::DesktopShortcut, desktop + L"\\Sub\\Carpentix 7.lnk", false},
        {journal::UninstallKey, L"", true},
        {journal::File, L"C:\\Windows\\SysWOW64\\kernel32.dll", false},
        {journal::File, kInstall + L"\\..\\..\\Windows\\System32\\x.dll", false},
        {journal::File, kInstall + L" Old\\Carpentix.exe", false},
        {journal::File, L"Apps\\Carpentix 7\\Carpentix.exe", false},
        {journal::DesktopShortcut, desktop + L"\\Someone else's.lnk", false},
        {journal::Folder, L"C:\\", false},
        {journal::Folder, L"C:\\ProgramData", false},  // on the way, but the system's
        {journal::Folder, desktop, false},
        {journal::Folder, L"C:\\Windows", false},
    };
    // The path is narrowed one character at a time for the failure message, which keeps these
    // ASCII paths readable.
    for (const Case& c : cases) {
        EXPECT_EQ(scope_.Allows(Entry(c.kind, c.path)), c.allowed) << std::string(c.path.begin(), c.path.end());
    }
}

TEST_F(InstallationScopeTest, TheSampleFolderCountsOnlyWhenTheLogRecordsItsMaking) {
    const std::wstring samples = L"C:\\Users\\Public\\Desktop\\Carpentix Samples";
    const ChangeEntry sample = Entry(journal::File, samples + L"\\Kitchen cabinet.cpx");
    // The samples folder lies on the public desktop, outside both folders the scope was built
    // from.
    EXPECT_FALSE(scope_.Allows(sample));

    // The third folder is recorded as failed, so the run did not make it. Files below it must stay
    // outside the scope.
    const std::list<ChangeEntry> entries{Entry(journal::Folder, samples), Entry(journal::Folder, samples + L"\\Textures"),
                                         Entry(journal::Folder, L"C:\\Users\\Public\\Desktop\\Other", false)};
    scope_.AddFoldersMadeOnDesktop(entries);
    // Once the log records the samples folder's making, files below it are allowed.
    EXPECT_TRUE(scope_.Allows(sample));
    EXPECT_FALSE(scope_.Allows(Entry(journal::File, L"C:\\Users\\Public\\Desktop\\Other\\x")));
}

// A planted entry must be neither backed up (moved), deleted, nor carried
// into the new log.
TEST_F(InstallationScopeTest, TheInstallerDropsEarlierEntriesOutsideTheScope) {
    const std::wstring log = kInstall + L"\\Uninstall.ulog";
    // A header followed by five entries. The second field holds the kind in its high byte and the
    // value in its low byte: 00 is a folder, 01 a file, 04 a desktop shortcut and 05 the uninstall
    // key. The kernel32 line claims to be a desktop shortcut and x.sys a file, and both lie
    // outside the scope.
    const std::wstring text = L"// Uninstall Log File v1\r\n// warning\r\n// Install Carpentix 7.10n\r\n"
                              L"// Install Path : " + kInstall + L"\r\n// Shortcut Path : " + kMenu + L"\r\n// ---\r\n"
                              L"0000:0000:1 -- " + kInstall + L"\r\n"
                              L"0001:0101:1 -- " + kInstall + L"\\Carpentix.exe\r\n"
                              L"0002:0400:1 -- C:\\Windows\\SysWOW64\\kernel32.dll\r\n"
                              L"0003:0101:1 -- C:\\Windows\\System32\\drivers\\x.sys\r\n"
                              L"0004:0500:1 -- key\r\n";
    // The byte order mark is followed by UTF-16LE written out by hand.
    std::string bytes = "\xFF\xFE";
    // Each wchar_t is split into its low byte and then its high byte. This is enough for
    // characters that fit in 16 bits, which covers every character here.
    for (const wchar_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    writeFile(log, bytes);

    journal::CChangeJournal journal;
    journal.ReadLog(log);
    // Reading keeps all five entries, planted ones included; only KeepEarlierEntriesWithin filters
    // them.
    ASSERT_EQ(journal.earlierEntries().size(), 5u);
    journal.KeepEarlierEntriesWithin(scope_);
    std::list<std::wstring> kept;
    for (const ChangeEntry& entry : journal.earlierEntries()) kept.push_back(entry.path);
    // The kept entries keep their order. The uninstall key entry survives with an empty path,
    // because the reader keeps no registry text.
    EXPECT_EQ(kept, (std::list<std::wstring>{kInstall, kInstall + L"\\Carpentix.exe", L""}));
}

}  // namespace
