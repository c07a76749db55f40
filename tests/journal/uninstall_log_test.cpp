// The uninstall log: the exact bytes the writer produces, how it merges the
// earlier installation's entries, that it always discards the backups, and
// what the reader takes from logs written by the writer, by hand, in an ANSI
// code page, or damaged.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "journal/change_journal.h"
#include "journal/uninstall_log_reader.h"
#include "platform/error.h"
#include "platform/faults.h"
#include "platform/file.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wine.h"

namespace {

namespace fs = std::filesystem;
using journal::CChangeJournal;
using journal::ChangeEntry;

// The fixture creates both folders. The log lies inside the installation folder, where the writer
// and the reader are pointed.
const std::wstring kInstall = L"C:\\Apps\\Carpentix";
const std::wstring kMenu = L"C:\\Menu\\Carpentix";
const std::wstring kLog = kInstall + L"\\Uninstall.ulog";

// Returns the raw UTF-16LE bytes with no byte order mark; Utf16Log adds one.
std::string Utf16Bytes(const std::wstring& text) {
    const auto bytes = platform::WideToUtf16LeBytes(text, false);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A log as the writer makes it: byte order mark, then UTF-16LE.
std::string Utf16Log(const std::wstring& text) { return "\xFF\xFE" + Utf16Bytes(text); }

// The six header lines of a log written by an earlier installation.
std::wstring EarlierHeader(const std::wstring& installFolder, const std::wstring& shortcutFolder,
                           const std::wstring& version = L"1") {
    // Produces six lines. The third carries the install text with an update suffix that the reader
    // drops, so earlierInstallText gives "Carpentix 7.10n".
    return L"// Uninstall Log File v" + version +
           L"\r\n"
           L"// ############ WARNING: Do not delete or modify this file. ############\r\n"
           L"// Install Carpentix 7.10n -- Update (Carpentix 7.10k)\r\n"
           L"// Install Path : " +
           installFolder + L"\r\n// Shortcut Path : " + shortcutFolder + L"\r\n// ----------\r\n";
}

// Only these four fields are compared; the backup path and every other field are left out.
struct EntryView {
    std::int32_t kind;
    std::int32_t value;
    bool succeeded;
    std::wstring path;
    bool operator==(const EntryView&) const = default;
};

std::vector<EntryView> View(const std::list<ChangeEntry>& entries) {
    std::vector<EntryView> views;
    for (const ChangeEntry& e : entries) views.push_back({e.kind, e.value, e.succeeded, e.path});
    return views;
}

// gtest finds PrintTo by argument-dependent lookup and uses it to show a failing entry readably.
void PrintTo(const EntryView& e, std::ostream* out) {
    *out << "{" << e.kind << ", " << e.value << ", " << e.succeeded << ", " << platform::WideToUtf8(e.path) << "}";
}

class UninstallLogTest : public testing_support::MachineTest {
protected:
    // The reader clears folders that no longer exist, so both folders must be on disk before any
    // log names them.
    void SetUp() override {
        MachineTest::SetUp();
        fs::create_directories(host(kInstall));
        fs::create_directories(host(kMenu));
    }

    void WriteEarlierLog(const std::wstring& text) const { writeFile(kLog, Utf16Log(text)); }

    // The earlier log with the given entry lines, read into the journal.
    void ReadEarlier(const std::wstring& entryLines) {
        WriteEarlierLog(EarlierHeader(kInstall, kMenu) + entryLines);
        journal.ReadLog(kLog);
    }

    // The written log's lines, without their CR LF; the file must be UTF-16
    // with its byte order mark and end in CR LF.
    std::vector<std::wstring> WrittenLines() const {
        const std::string bytes = readFile(kLog);
        // The writer's output must begin with the UTF-16LE byte order mark; the lines are decoded
        // from the bytes after it.
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
        const std::wstring text = platform::Utf16LeBytesToWide(
            std::span(reinterpret_cast<const std::byte*>(bytes.data()) + 2, bytes.size() - 2));
        std::vector<std::wstring> lines;
        std::size_t start = 0;
        for (auto end = text.find(L"\r\n"); end != std::wstring::npos; end = text.find(L"\r\n", start)) {
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        // Text after the last CR LF means the final line lacks its line end.
        EXPECT_EQ(start, text.size()) << "text after the last CR LF";
        return lines;
    }

    std::vector<std::wstring> WrittenEntryLines() const {
        const auto lines = WrittenLines();
        // Skips the six header lines. With fewer than six lines the result is empty, which also
        // keeps the iterator from going past the end.
        return lines.size() < 6 ? std::vector<std::wstring>{} : std::vector<std::wstring>(lines.begin() + 6, lines.end());
    }

    // A file of this run that replaces an existing one, so that it has a backup.
    std::wstring RecordReplacedFile(const std::wstring& path, std::int32_t value) {
        // The earlier content exists before RecordFile, so the journal has something to back up.
        // The second write stands for the run's new copy.
        writeFile(path, "earlier");
        journal.RecordFile(path, value, false);
        writeFile(path, "new");
        journal.Commit(true);
        // The result is empty when no backup was taken.
        return journal.entries().back().backupPath;
    }

    CChangeJournal journal;
};

// The expected log lies beside this source file.
fs::path DataFile(const char* name) { return fs::path(__FILE__).parent_path() / "data" / name; }

std::string ReadHostFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(UninstallLogTest, UpdateWritesTheMergedLogByteForByteAndDiscardsTheBackups) {
    SKIP_UNDER_WINE("no not-content-indexed attribute is kept");
    // Six earlier entries: the folder, two files, a Start Menu shortcut (kind 02), a runtime setup
    // (kind 07) and the uninstall key (kind 05).
    ReadEarlier(
        L"0000:00ff:1 -- C:\\Apps\\Carpentix\r\n"
        L"0001:0101:1 -- C:\\Apps\\Carpentix\\Carpentix.exe\r\n"
        L"0002:0100:1 -- C:\\Apps\\Carpentix\\Old.dll\r\n"
        L"0003:02ff:1 -- C:\\Menu\\Carpentix\\Carpentix.lnk\r\n"
        L"0004:07ff:1 -- Installing DirectX\r\n"
        L"0005:05ff:1 -- HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Carpentix 7\r\n");
    ASSERT_EQ(journal.earlierEntries().size(), 6u);

    // This is the earlier entry 0001 spelled in another case; the merge must treat both spellings
    // as one file.
    const std::wstring backup = RecordReplacedFile(L"C:\\APPS\\carpentix\\CARPENTIX.EXE", 1);
    ASSERT_FALSE(backup.empty());
    ASSERT_NE(platform::GetFileAttributesW(backup.c_str()), platform::INVALID_FILE_ATTRIBUTES);
    // The path contains the " -- " separator and letters beyond ASCII, and carries the value 4.
    journal.RecordFile(kInstall + L"\\Mod\u00e8les\\Pi\u00e8ce -- 1.cqx", 4, false);
    journal.Commit(true);
    journal.RecordFile(kInstall + L"\\Readme.txt", 0, false);
    // A failed step is still recorded, with result 0.
    journal.Commit(false);
    // The shortcut folder is given here, and the link's path only at Commit.
    journal.RecordShortcut(0, kMenu);
    journal.Commit(true, kMenu + L"\\Carpentix.lnk");
    // No earlier key was opened, so nothing is saved.
    journal.RecordRegistryKey(nullptr);
    journal.Commit(true);
    journal.RecordAssociations();
    journal.Commit(true);

    ASSERT_TRUE(journal.WriteLog(kLog, kInstall, kMenu));

    // The expected file holds the exact bytes of the merged log.
    EXPECT_EQ(readFile(kLog), ReadHostFile(DataFile("expected_update.ulog")));
    // The written log must carry exactly this attribute value.
    EXPECT_EQ(platform::GetFileAttributesW(kLog.c_str()), 0x2021u);
    // Writing the log deletes every backup and clears each backupPath; the earlier entries are
    // used up by the merge.
    EXPECT_EQ(platform::GetFileAttributesW(backup.c_str()), platform::INVALID_FILE_ATTRIBUTES);
    for (const ChangeEntry& entry : journal.entries()) EXPECT_TRUE(entry.backupPath.empty());
    EXPECT_TRUE(journal.earlierEntries().empty());
}

TEST_F(UninstallLogTest, HeaderOfAFreshInstallationWithAndWithoutShortcutFolder) {
    struct Case {
        std::wstring shortcutFolder;
        std::wstring line4;
        std::wstring line5;
    };
    const Case cases[] = {
        {L"", L"// Shortcut Path : ", L"// ----------------"},
        {L"C:\\S", L"// Shortcut Path : C:\\S", L"// --------------------"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(c.shortcutFolder));
        CChangeJournal fresh;
        // nullopt means there is no earlier log, so the header has no update suffix and there are
        // no earlier entries.
        fresh.ReadLog(std::nullopt);
        ASSERT_TRUE(fresh.WriteLog(kLog, L"C:\\X", c.shortcutFolder));
        const std::vector<std::wstring> expected = {
            L"// Uninstall Log File v1",
            L"// ############ WARNING: Do not delete or modify this file. ############",
            L"// Install Carpentix 7.10p",
            L"// Install Path : C:\\X",
            c.line4,
            c.line5,
        };
        EXPECT_EQ(WrittenLines(), expected);
    }
}

TEST_F(UninstallLogTest, MergeKeepsEarlierEntriesThatThisRunDidNotRepeat) {
    struct Case {
        const char* name;
        std::wstring earlierEntries;
        void (*record)(CChangeJournal&);
        std::vector<std::wstring> expected;
    };
    const Case cases[] = {
        {"the same file through another spelling is written once, as the new entry",
         L"0000:0100:1 -- C:\\Apps\\Carpentix\\Tool.dll\r\n"
         L"0001:0100:1 -- C:\\Apps\\Carpentix\\Other.dll\r\n",
         [](CChangeJournal& j) {
             // Case, slash direction and a doubled separator all differ, yet this matches
             // Tool.dll. The earlier entry is dropped, and the new one is written after the kept
             // earlier one, in its own spelling. Indices are renumbered from 0.
             j.RecordFile(L"c:/apps//CARPENTIX/tool.DLL", 0, false);
             j.Commit(true);
         },
         {L"0000:0100:1 -- C:\\Apps\\Carpentix\\Other.dll", L"0001:0100:1 -- c:/apps//CARPENTIX/tool.DLL"}},
        {"of two earlier desktop shortcuts only the later stays",
         L"0000:04ff:1 -- C:\\Desktop\\Old.lnk\r\n"
         L"0001:04ff:1 -- C:\\Desktop\\Newer.lnk\r\n",
         [](CChangeJournal&) {},
         {L"0000:04ff:1 -- C:\\Desktop\\Newer.lnk"}},
        {"an earlier runtime setup stays when this run had none",
         L"0000:07ff:1 -- Runtime\r\n",
         [](CChangeJournal& j) {
             // The writer supplies the associations line's text itself.
             j.RecordAssociations();
             j.Commit(true);
         },
         {L"0000:07ff:1 -- Runtime", L"0001:06ff:1 -- HKEY_CLASSES_ROOT\\..."}},
        {"this run's runtime setup supersedes the earlier one whatever its result",
         L"0000:07ff:1 -- Runtime\r\n",
         [](CChangeJournal& j) {
             // This run's runtime setup failed and has another text, yet it still replaces the
             // earlier one.
             j.RecordRuntimeSetup();
             j.Commit(false, L"Again");
         },
         {L"0000:07ff:0 -- Again"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a fresh journal so that no entries carry over from the case
        // before.
        journal = CChangeJournal();
        ReadEarlier(c.earlierEntries);
        c.record(journal);
        ASSERT_TRUE(journal.WriteLog(kLog, kInstall, kMenu));
        EXPECT_EQ(WrittenEntryLines(), c.expected);
    }
}

TEST_F(UninstallLogTest, IndexGrowsPastFourDigits) {
    // Writes 10001 entries, with indices 0 through 10000.
    for (int i = 0; i <= 10000; ++i) {
        journal.RecordRuntimeSetup();
        journal.Commit(true, L"step");
    }
    ASSERT_TRUE(journal.WriteLog(kLog, kInstall, kMenu));
    const auto lines = WrittenEntryLines();
    ASSERT_EQ(lines.size(), 10001u);
    EXPECT_EQ(lines[9999], L"9999:07ff:1 -- step");
    // Indices are zero-padded to four digits. From 10000 on the field grows wider instead of
    // wrapping.
    EXPECT_EQ(lines[10000], L"10000:07ff:1 -- step");
}

TEST_F(UninstallLogTest, ReadingWhatWasWrittenGivesBackFoldersTextAndEntries) {
    // The path itself contains " -- ", so the reader must split only at the first separator.
    journal.RecordFile(kInstall + L"\\A -- B.txt", 3, false);
    journal.Commit(true);
    journal.RecordShortcut(2, L"C:\\Users\\Public\\Desktop");
    // A failed desktop shortcut, so result 0 must survive the round trip.
    journal.Commit(false, L"C:\\Users\\Public\\Desktop\\Carpentix.lnk");
    journal.RecordRegistryKey(nullptr);
    journal.Commit(true);
    journal.RecordAssociations();
    journal.Commit(true);
    ASSERT_TRUE(journal.WriteLog(kLog, kInstall, kMenu));

    CChangeJournal later;
    later.ReadLog(kLog);
    EXPECT_EQ(later.earlierInstallFolder(), kInstall);
    EXPECT_EQ(later.earlierShortcutFolder(), kMenu);
    EXPECT_EQ(later.earlierInstallText(), L"Carpentix 7.10p");
    // The registry entries' texts are not kept: the writer supplies them.
    const std::vector<EntryView> expected = {
        {journal::File, 3, true, kInstall + L"\\A -- B.txt"},
        {journal::DesktopShortcut, -1, false, L"C:\\Users\\Public\\Desktop\\Carpentix.lnk"},
        {journal::UninstallKey, -1, true, L""},
        {journal::Associations, -1, true, L""},
    };
    EXPECT_EQ(View(later.earlierEntries()), expected);
}

// Trailing white space goes before the marker is looked for, and the
// marker ends with a space: a log without shortcut folder is read only up to
// its line 4.
// The writer ends line 4 with the marker's blank when there is no shortcut
// folder; trimming the line takes that blank, and the entries must survive.
TEST_F(UninstallLogTest, EmptyShortcutFolderKeepsTheEntriesOfTheLog) {
    // One entry is enough to show whether the entries were lost.
    journal.RecordRuntimeSetup();
    journal.Commit(true, L"step");
    ASSERT_TRUE(journal.WriteLog(kLog, kInstall, L""));
    CChangeJournal later;
    later.ReadLog(kLog);
    EXPECT_EQ(later.earlierInstallFolder(), kInstall);
    EXPECT_EQ(later.earlierShortcutFolder(), L"");
    ASSERT_EQ(later.earlierEntries().size(), 1u);
    EXPECT_EQ(later.earlierEntries().front().kind, journal::RuntimeSetup);
    EXPECT_TRUE(later.earlierEntries().front().succeeded);
}

TEST_F(UninstallLogTest, ReaderTakesFieldsAsFormattedInput) {
    // This covers leading spaces, spaces around the colons, a short index, uppercase hex, tabs and
    // trailing blanks, an empty text, a line ending in LF alone, and a last line with no line end.
    // For example, "101" is 0x0101, meaning kind 1 (File) with value 1. "07FF" is kind 7 with ff
    // read as -1. "0003" is a Folder with value 3.
    ReadEarlier(
        L"  0:  101 : 1   --   \t C:\\Apps\\Carpentix\\A.exe \t \r\n"
        L"0001:07FF:0 --\r\n"
        L"0002:0003:1 -- Only LF\n"
        L"0003:00ff:1 -- C:\\Last");
    const std::vector<EntryView> expected = {
        {journal::File, 1, true, kInstall + L"\\A.exe"},
        {journal::RuntimeSetup, -1, false, L""},
        {journal::Folder, 3, true, L"Only LF"},
        {journal::Folder, -1, true, L"C:\\Last"},
    };
    EXPECT_EQ(View(journal.earlierEntries()), expected);
    EXPECT_EQ(journal.earlierInstallText(), L"Carpentix 7.10n");
}

TEST_F(UninstallLogTest, LogWithoutByteOrderMarkIsReadInTheThreadsCodePage) {
    struct Case {
        platform::LCID locale;
        std::string folderBytes;  // the folder name in the locale's code page
        std::wstring folder;
    };
    const Case cases[] = {
        {0x0419, "\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB", L"\u041F\u0440\u043E\u0433\u0440\u0430\u043C\u043C\u044B"},
        {0x0408, "\xC5\xF6\xE1\xF1\xEC\xEF\xE3\xDD\xF2", L"\u0395\u03C6\u03B1\u03C1\u03BC\u03BF\u03B3\u03AD\u03C2"},
    };
    // The thread locale is saved here and set back after the loop, because each case changes it.
    const platform::LCID before = platform::GetThreadLocale();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        ASSERT_TRUE(platform::SetThreadLocale(c.locale));
        const std::wstring folder = L"C:\\" + c.folder;
        // The folder must exist, or the reader clears it.
        fs::create_directories(host(folder));
        // With no byte order mark, the reader decodes every line, the header and the entries
        // alike, in the thread's code page.
        const std::string log = "// Uninstall Log File v1\r\n//\r\n// Install Carpentix 7.10n\r\n"
                                "// Install Path : C:\\" + c.folderBytes + "\r\n// Shortcut Path : C:\\" + c.folderBytes +
                                "\r\n// -\r\n"
                                "0000:0100:1 -- C:\\" + c.folderBytes + "\\A.dll\r\n";
        writeFile(kLog, log);
        CChangeJournal reader;
        reader.ReadLog(kLog);
        EXPECT_EQ(reader.earlierInstallFolder(), folder);
        EXPECT_EQ(reader.earlierShortcutFolder(), folder);
        ASSERT_EQ(reader.earlierEntries().size(), 1u);
        EXPECT_EQ(reader.earlierEntries().front().path, folder + L"\\A.dll");
    }
    platform::SetThreadLocale(before);
}

TEST_F(UninstallLogTest, OnlyFormatVersionOneIsRead) {
    struct Case {
        std::wstring version;
        bool read;
    };
    // The version after the marker is read as a number, so " 1" and "01" both give 1. "2" is a
    // later format, while "" and "x1" hold no number. A refused log yields neither folders nor
    // entries.
    const Case cases[] = {{L"1", true}, {L" 1", true}, {L"2", false}, {L"", false}, {L"01", true}, {L"x1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(c.version));
        WriteEarlierLog(EarlierHeader(kInstall, kMenu, c.version) + L"0000:00ff:1 -- C:\\Apps\r\n");
        CChangeJournal reader;
        reader.ReadLog(kLog);
        EXPECT_EQ(reader.earlierInstallFolder(), c.read ? kInstall : L"");
        EXPECT_EQ(reader.earlierShortcutFolder(), c.read ? kMenu : L"");
        EXPECT_EQ(reader.earlierEntries().size(), c.read ? 1u : 0u);
    }
}

TEST_F(UninstallLogTest, BadEntryLineEndsTheReadingThere) {
    // The refused lines are: kind 8, which is above the highest kind 7; a result other than 0 or
    // 1; a missing separator; a separator with no blank after it; a line with no separator or
    // text; a negative index or kind; a missing colon; and a blank line.
    const std::wstring bad[] = {
        L"0001:0800:1 -- C:\\Kind 8",
        L"0001:07ff:2 -- C:\\Result 2",
        L"0001:07ff:1 C:\\No separator",
        L"0001:07ff:1 --C:\\Glued",
        L"0001:07ff:1",
        L"-1:07ff:1 -- C:\\Negative index",
        L"0001:-1:1 -- C:\\Negative kind",
        L"0001 07ff:1 -- C:\\No colon",
        L"   \t",
    };
    for (const std::wstring& line : bad) {
        SCOPED_TRACE(platform::WideToUtf8(line));
        journal = CChangeJournal();
        // Reading stops at the bad line: the entry before it is kept and the one after it is lost.
        ReadEarlier(L"0000:00ff:1 -- C:\\Before\r\n" + line + L"\r\n0002:00ff:1 -- C:\\After\r\n");
        ASSERT_EQ(journal.earlierEntries().size(), 1u);
        EXPECT_EQ(journal.earlierEntries().front().path, L"C:\\Before");
        // The header read before the bad line stays.
        EXPECT_EQ(journal.earlierInstallFolder(), kInstall);
    }
}

// The uninstaller must know whether it saw the whole log: the reader tells
// the line where it stopped, whether the line was refused by the entry rules,
// by the header rules or by the line buffer, and tells no line when the
// file simply ended. What it keeps stays as before.
TEST_F(UninstallLogTest, ReaderTellsTheLineWhereItStopped) {
    const std::wstring header = EarlierHeader(kInstall, kMenu);
    const std::wstring entries = L"0000:00ff:1 -- C:\\A\r\n0001:00ff:1 -- C:\\B\r\n";
    // 600 characters is well past the 509 that a UTF-16 line may hold.
    const std::wstring longLine = L"0002:00ff:1 -- C:\\" + std::wstring(600, L'a') + L"\r\n";
    struct Case {
        const char* name;
        std::string bytes;                // the whole file; empty: no file
        std::optional<std::size_t> line;  // where the reading stopped
        std::size_t entries;
    };
    const Case cases[] = {
        {"read to its end", Utf16Log(header + entries), std::nullopt, 2},
        {"last line without line end", Utf16Log(header + L"0000:00ff:1 -- C:\\A"), std::nullopt, 1},
        {"odd byte after the last line", Utf16Log(header + entries) + "x", std::nullopt, 2},
        {"a line of NULs is passed over", Utf16Log(header + std::wstring(3, L'\0') + L"\r\n" + entries),
         std::nullopt, 2},
        {"ANSI log read to its end", platform::WideToUtf8(header + entries), std::nullopt, 2},
        {"bad entry line", Utf16Log(header + entries + L"0002:0800:1 -- C:\\C\r\n0003:00ff:1 -- C:\\D\r\n"), 8, 2},
        {"blank line before more entries", Utf16Log(header + entries + L"\r\n0003:00ff:1 -- C:\\D\r\n"), 8, 2},
        {"line too long for the buffer", Utf16Log(header + entries + longLine + L"0003:00ff:1 -- C:\\D\r\n"), 8, 2},
        {"ANSI line too long for the buffer",
         platform::WideToUtf8(header + entries + L"0002:00ff:1 -- C:\\" + std::wstring(1100, L'a') + L"\r\n"), 8, 2},
        {"no install path marker",
         Utf16Log(L"// Uninstall Log File v1\r\n// w\r\n// Install X\r\n// Install Folder : C:\\A\r\n" + entries), 3,
         0},
        {"later format", Utf16Log(EarlierHeader(kInstall, kMenu, L"2") + entries), 0, 0},
        {"no file", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(host(kLog));
        // When the bytes are empty, no file is written, so the file removed above stays absent.
        if (!c.bytes.empty()) writeFile(kLog, c.bytes);
        const journal::UninstallLog log = journal::ReadUninstallLog(kLog);
        EXPECT_EQ(log.stoppedAtLine, c.line);
        EXPECT_EQ(log.entries.size(), c.entries);
    }
}

TEST_F(UninstallLogTest, MissingHeaderMarkerOrFolderKeepsWhatWasReadBefore) {
    struct Case {
        const char* name;
        std::wstring line2, line3, line4;
        std::wstring text, install, shortcut;
        std::size_t entries;
    };
    const Case cases[] = {
        {"folders that no longer exist", L"// Install X", L"// Install Path : C:\\Gone", L"// Shortcut Path : C:\\Gone",
         L"X", L"", L"", 1},
        {"no install path marker", L"// Install X", L"// Install Folder : C:\\Apps", L"// Shortcut Path : " + kMenu,
         L"X", L"", L"", 0},
        {"no shortcut path marker", L"// Install X -- Update (Y)", L"// Install Path : " + kInstall,
         L"// Shortcut : " + kMenu, L"X", kInstall, L"", 0},
        {"no install marker", L"// Setup", L"// Install Path : " + kInstall, L"", L"", L"", L"", 0},
        {"markers found anywhere, white space trimmed", L"///  \tInstall   Carpentix 7.10a  --x",
         L"//Path: Install Path :    " + kInstall + L"  ", L"// Shortcut Path : " + kMenu, L"Carpentix 7.10a", kInstall,
         kMenu, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteEarlierLog(L"// Uninstall Log File v1\r\n// w\r\n" + c.line2 + L"\r\n" + c.line3 + L"\r\n" + c.line4 +
                        L"\r\n// --\r\n0000:00ff:1 -- C:\\Apps\r\n");
        CChangeJournal reader;
        reader.ReadLog(kLog);
        EXPECT_EQ(reader.earlierInstallText(), c.text);
        EXPECT_EQ(reader.earlierInstallFolder(), c.install);
        EXPECT_EQ(reader.earlierShortcutFolder(), c.shortcut);
        EXPECT_EQ(reader.earlierEntries().size(), c.entries);
    }
}

// A line must fit the reader's 1024-byte buffer with its line end, the byte
// order mark on line 0 and the terminator the reader adds; a longer line
// ends the reading.
TEST_F(UninstallLogTest, LineLongerThanTheBufferEndsTheReading) {
    const std::wstring prefix = L"0001:00ff:1 -- C:\\";
    struct Case {
        bool wide;
        std::size_t textLength;  // of the long entry line, without CR LF
        bool read;
    };
    // A UTF-16 line of 509 characters plus CR LF plus the terminator is 512 units, which is 1024
    // bytes, so 510 characters overflow. An ANSI line of 1021 characters plus CR LF plus the
    // terminator is 1024 bytes.
    const Case cases[] = {{true, 509, true}, {true, 510, false}, {false, 1021, true}, {false, 1022, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.wide ? "UTF-16 " : "ANSI ") << c.textLength);
        const std::wstring longLine = prefix + std::wstring(c.textLength - prefix.size(), L'a');
        const std::wstring text =
            EarlierHeader(kInstall, kMenu) + L"0000:00ff:1 -- C:\\First\r\n" + longLine + L"\r\n0002:00ff:1 -- C:\\Z\r\n";
        writeFile(kLog, c.wide ? Utf16Log(text) : platform::WideToUtf8(text));
        CChangeJournal reader;
        reader.ReadLog(kLog);
        // Three entries when the long line fits; otherwise reading stops at it and only the first
        // entry remains.
        EXPECT_EQ(reader.earlierEntries().size(), c.read ? 3u : 1u);
        EXPECT_EQ(reader.earlierInstallFolder(), kInstall);
    }
}

TEST_F(UninstallLogTest, FirstLineLeavesRoomForTheByteOrderMark) {
    for (const std::size_t padding : {std::size_t{485}, std::size_t{486}}) {
        SCOPED_TRACE(padding);
        // 23 characters of marker and version: 508 or 509 characters in all.
        const std::wstring line0 = L"//" + std::wstring(padding, L' ') + L"Uninstall Log File v1";
        WriteEarlierLog(line0 + L"\r\n// w\r\n// Install X\r\n0000:00ff:1 -- C:\\A\r\n");
        CChangeJournal reader;
        reader.ReadLog(kLog);
        EXPECT_EQ(reader.earlierEntries().size(), padding == 485 ? 1u : 0u);
        EXPECT_EQ(reader.earlierInstallText(), padding == 485 ? L"X" : L"");
    }
}

TEST_F(UninstallLogTest, NoPathOrMissingFileOnlyClearsTheFolders) {
    ReadEarlier(L"0000:00ff:1 -- C:\\Apps\r\n");
    ASSERT_EQ(journal.earlierInstallFolder(), kInstall);
    // A log that is not there clears only the folders. The entries and the install text read
    // before stay.
    journal.ReadLog(L"C:\\Nowhere\\Uninstall.ulog");
    EXPECT_EQ(journal.earlierInstallFolder(), L"");
    EXPECT_EQ(journal.earlierShortcutFolder(), L"");
    EXPECT_EQ(journal.earlierEntries().size(), 1u);
    EXPECT_EQ(journal.earlierInstallText(), L"Carpentix 7.10n");

    ReadEarlier(L"");
    // nullopt clears the folders in the same way.
    journal.ReadLog(std::nullopt);
    EXPECT_EQ(journal.earlierInstallFolder(), L"");
    EXPECT_EQ(journal.earlierShortcutFolder(), L"");
}

TEST_F(UninstallLogTest, EarlierReadOnlyLogIsReplaced) {
    SKIP_UNDER_WINE("no not-content-indexed attribute is kept");
    ReadEarlier(L"0000:00ff:1 -- C:\\Apps\\Carpentix\r\n");
    // The earlier log gets this attribute value, read-only included. The writer must still replace
    // the log, and the new log ends up with the same value.
    ASSERT_TRUE(platform::SetFileAttributesW(kLog.c_str(), 0x2021));
    ASSERT_TRUE(journal.WriteLog(kLog, kInstall, kMenu));
    EXPECT_EQ(WrittenEntryLines(), std::vector<std::wstring>{L"0000:00ff:1 -- C:\\Apps\\Carpentix"});
    EXPECT_EQ(platform::GetFileAttributesW(kLog.c_str()), 0x2021u);
}

TEST_F(UninstallLogTest, BackupsAreDeletedEvenWhenTheLogCannotBeCreated) {
    // Two backups are made, and the second one is made read-only so that deleting it must get past
    // that attribute.
    const std::wstring first = RecordReplacedFile(kInstall + L"\\A.dll", 0);
    const std::wstring second = RecordReplacedFile(kInstall + L"\\B.dll", 0);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_TRUE(platform::SetFileAttributesW(second.c_str(), platform::FILE_ATTRIBUTE_READONLY));

    // The log's folder does not exist. The write fails, and the folder is not created.
    EXPECT_FALSE(journal.WriteLog(L"C:\\Missing\\Folder\\Uninstall.ulog", kInstall, kMenu));

    for (const std::wstring& backup : {first, second}) {
        EXPECT_EQ(platform::GetFileAttributesW(backup.c_str()), platform::INVALID_FILE_ATTRIBUTES);
    }
    for (const ChangeEntry& entry : journal.entries()) EXPECT_TRUE(entry.backupPath.empty());
    EXPECT_FALSE(fs::exists(host(L"C:\\Missing")));
}

TEST_F(UninstallLogTest, FailedWriteGivesFalseAndTheOtherLinesAreStillWritten) {
    journal.RecordRuntimeSetup();
    journal.Commit(true, L"one");
    journal.RecordRuntimeSetup();
    journal.Commit(true, L"two");
    // Writes: byte order mark, six header lines, then the entries.
    platform::faults::Add({platform::faults::Operation::FileWrite, 8, platform::ERROR_DISK_FULL, L""});
    EXPECT_FALSE(journal.WriteLog(kLog, kInstall, kMenu));
    platform::faults::Clear();
    // The line for "two" keeps its index 0001; only the failed line is missing from the file.
    EXPECT_EQ(WrittenEntryLines(), std::vector<std::wstring>{L"0001:07ff:1 -- two"});
}

}  // namespace
