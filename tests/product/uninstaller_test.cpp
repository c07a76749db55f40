// The product's uninstaller against an installation recorded the way the
// install sequence records it: the stand-in package extracted through the
// journal, shortcuts, the uninstall key, the program location value and the
// file associations, then the uninstall log. Run from its installed place,
// the uninstaller must leave the machine exactly as it was before, but for
// the user data it keeps unless asked to remove it. Small hand-written logs
// show what it refuses and what it keeps when it cannot read a log through.

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/identity.h"
#include "app/version_info.h"
#include "journal/change_journal.h"
#include "package/package_reader.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/posix/hostpath.h"
#include "app/associations.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/machine_snapshot.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuildDirectory;
using testing_support::Difference;
using testing_support::MachineSnapshot;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::TakeSnapshot;

const std::wstring kInstallFolder = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7";
const std::wstring kSampleFolder = L"Carpentix Examples";
const std::wstring kUninstaller = kInstallFolder + L"\\Uninstall.exe";
const std::wstring kMainProgram = kInstallFolder + L"\\Carpentix.exe";
const std::wstring kLog = kInstallFolder + L"\\Uninstall.ulog";
const std::wstring kUninstallKey = std::wstring(journal::kUninstallKeyPath) + L"\\Carpentix 7";
// Where the small fixtures place the uninstaller and its hand-written log:
// a folder only administrators may change, or the uninstaller would refuse
// to follow the log.
const std::wstring kToolFolder = L"C:\\Program Files (x86)\\Tools\\Carpentix";
const std::wstring kToolUninstaller = kToolFolder + L"\\Uninstall.exe";

fs::path BuiltUninstaller() { return BuildDirectory() / "product" / "Uninstall.exe"; }
fs::path BuiltPackage() { return BuildDirectory() / "product" / "Carpentix.package"; }

std::wstring ShellFolder(int csidl) {
    wchar_t path[platform::MAX_PATH] = {};
    EXPECT_EQ(platform::SHGetFolderPathW(nullptr, csidl, nullptr, platform::SHGFP_TYPE_CURRENT, path), platform::S_OK);
    return path;
}

// The installer's private work folder below the user's temporary folder.
std::wstring TemporaryWorkFolder() {
    wchar_t temp[platform::MAX_PATH] = {};
    EXPECT_GT(platform::GetTempPathW(platform::MAX_PATH, temp), 0u);
    return std::wstring(temp) + L"quillon_{5d0c3e1a-7b42-4c8e-9f10-2a6b8c4d0e11}";
}

// Text as a file in UTF-16 with its byte order mark.
std::string Utf16Text(std::wstring_view text) {
    const std::vector<std::byte> bytes = platform::WideToUtf16LeBytes(text, false);
    std::string file("\xff\xfe");
    for (const std::byte b : bytes) file.push_back(static_cast<char>(b));
    return file;
}

platform::LONG SetString(platform::HKEY key, const wchar_t* name, const std::wstring& text) {
    const std::vector<std::byte> bytes = platform::WideToUtf16LeBytes(text, true);
    return platform::RegSetValueExW(key, name, platform::REG_SZ, reinterpret_cast<const platform::BYTE*>(bytes.data()),
                                    static_cast<platform::DWORD>(bytes.size()));
}

// Creates root\subKey and gives it a default value.
void WriteKey(platform::HKEY root, const std::wstring& subKey, const std::wstring& defaultValue) {
    platform::HKEY key = nullptr;
    ASSERT_EQ(platform::RegCreateKeyExW(root, subKey.c_str(), platform::REG_OPTION_NON_VOLATILE,
                                        platform::KEY_ALL_ACCESS, &key, nullptr),
              platform::ERROR_SUCCESS)
        << platform::WideToUtf8(subKey);
    EXPECT_EQ(SetString(key, nullptr, defaultValue), platform::ERROR_SUCCESS);
    platform::RegCloseKey(key);
}

class UninstallerTest : public testing_support::MachineTest {
protected:
    // An installation as the install sequence makes it, every change
    // recorded in the journal, ending with the uninstall log.
    void Install() {
        journal::CChangeJournal journal;
        const std::wstring shortcutFolder = ShellFolder(platform::CSIDL_COMMON_PROGRAMS) + L"\\Quillon\\Carpentix 7";
        ASSERT_NO_FATAL_FAILURE(ExtractPackage(journal));
        ASSERT_NO_FATAL_FAILURE(MakeShortcuts(journal, shortcutFolder));
        ASSERT_NO_FATAL_FAILURE(RegisterUninstall(journal));
        ASSERT_NO_FATAL_FAILURE(WriteProgramLocation());
        ASSERT_NO_FATAL_FAILURE(RegisterAssociations(journal));
        ASSERT_TRUE(journal.WriteLog(kLog, kInstallFolder, shortcutFolder));
        // The work folder goes at the end of every run.
        fs::remove_all(host(TemporaryWorkFolder()));
    }

    ProgramResult Uninstall(std::vector<std::string> options = {}, const std::wstring& program = kUninstaller) const {
        options.insert(options.begin(), "/Verbose");
        return RunProgram(host(program), options);
    }

    // The uninstaller in a folder of its own with a log beside it that
    // lists the given entry lines after the six header lines.
    void PlaceUninstaller(const std::wstring& entryLines) const {
        fs::create_directories(host(kToolFolder));
        fs::copy_file(BuiltUninstaller(), host(kToolUninstaller));
        writeFile(kToolFolder + L"\\Uninstall.ulog",
                  Utf16Text(L"// Uninstall Log File v1\r\n// w\r\n// Install Carpentix 7.10p\r\n// Install Path : " +
                            kToolFolder + L"\r\n// Shortcut Path : \r\n// ----------------\r\n" + entryLines));
    }

    // The package's files into their folders; temporary files are not
    // recorded, since the work folder is removed by the run itself.
    void ExtractPackage(journal::CChangeJournal& journal) const {
        std::ifstream package(BuiltPackage(), std::ios::binary);
        ASSERT_TRUE(package.is_open()) << BuiltPackage();
        std::wstring failure;
        const auto callback = [&](const package::notification& event) {
            if (const auto* begin = event.get<package::notification::file_begin>()) {
                const package::PackageEntry& entry = begin->entry;
                if (entry.kind != package::TemporaryFile) {
                    journal.RecordFile(entry.targetPath, static_cast<std::int32_t>(entry.kind),
                                       entry.kind == package::UserDataFile);
                }
            } else if (const auto* end = event.get<package::notification::file_end>()) {
                if (end->entry.kind != package::TemporaryFile) journal.Commit(true);
            } else if (const auto* error = event.get<package::notification::error>()) {
                journal.Commit(false);
                failure = platform::Utf8ToWide(error->code.message()) + L": " + error->path;
            }
            return package::notification::proceed;
        };
        ASSERT_TRUE(package::ExtractAll(package, {kInstallFolder, kSampleFolder, TemporaryWorkFolder()}, callback))
            << platform::WideToUtf8(failure);
        // The installer leaves its programs read-only.
        for (const std::wstring& program : {kMainProgram, kUninstaller}) {
            ASSERT_TRUE(platform::SetFileAttributesW(program.c_str(), platform::FILE_ATTRIBUTE_READONLY));
        }
    }

    // Stand-ins for the shortcut files: what matters here is that they are
    // files the journal knows.
    void MakeShortcuts(journal::CChangeJournal& journal, const std::wstring& shortcutFolder) const {
        const std::wstring desktop = ShellFolder(platform::CSIDL_COMMON_DESKTOPDIRECTORY);
        const struct {
            int slot;
            std::wstring folder;
            std::wstring name;
        } shortcuts[] = {
            {0, shortcutFolder, L"Carpentix 7.10p.lnk"},
            {1, shortcutFolder, L"Uninstall Carpentix 7.lnk"},
            {2, desktop, L"Carpentix 7.10p.lnk"},
        };
        for (const auto& shortcut : shortcuts) {
            journal.RecordShortcut(shortcut.slot, shortcut.folder);
            const std::wstring path = shortcut.folder + L"\\" + shortcut.name;
            writeFile(path, "shortcut");
            ASSERT_TRUE(fs::is_regular_file(host(path))) << platform::WideToUtf8(path);
            journal.Commit(true, path);
        }
    }

    void RegisterUninstall(journal::CChangeJournal& journal) const {
        platform::HKEY key = nullptr;
        platform::DWORD disposition = 0;
        ASSERT_EQ(platform::RegCreateKeyExW(platform::HKEY_LOCAL_MACHINE, kUninstallKey.c_str(),
                                            platform::REG_OPTION_NON_VOLATILE, platform::KEY_ALL_ACCESS, &key,
                                            &disposition),
                  platform::ERROR_SUCCESS);
        ASSERT_EQ(disposition, platform::REG_CREATED_NEW_KEY);
        journal.RecordRegistryKey(nullptr);
        const bool written = SetString(key, L"DisplayName", std::wstring(app::kProductDisplayNameWithVersion)) ==
                                 platform::ERROR_SUCCESS &&
                             SetString(key, L"UninstallString", kUninstaller) == platform::ERROR_SUCCESS;
        platform::RegCloseKey(key);
        journal.Commit(written);
        ASSERT_TRUE(written);
    }

    static void WriteProgramLocation() {
        platform::HKEY key = nullptr;
        ASSERT_EQ(platform::RegCreateKeyExW(platform::HKEY_LOCAL_MACHINE, L"Software\\Quillon",
                                            platform::REG_OPTION_NON_VOLATILE, platform::MAXIMUM_ALLOWED, &key,
                                            nullptr),
                  platform::ERROR_SUCCESS);
        EXPECT_EQ(SetString(key, L"Carpentix 7 Path", kMainProgram), platform::ERROR_SUCCESS);
        platform::RegCloseKey(key);
    }

    // What the product's registration run writes under HKEY_CLASSES_ROOT.
    static void RegisterAssociations(journal::CChangeJournal& journal) {
        journal.RecordAssociations();
        const std::wstring progId(app::kProjectProgId);
        ASSERT_NO_FATAL_FAILURE(
            WriteKey(platform::HKEY_CLASSES_ROOT, std::wstring(app::kProjectExtension), progId));
        ASSERT_NO_FATAL_FAILURE(WriteKey(platform::HKEY_CLASSES_ROOT, progId, L"Carpentix Project"));
        ASSERT_NO_FATAL_FAILURE(
            WriteKey(platform::HKEY_CLASSES_ROOT, progId + L"\\DefaultIcon", kMainProgram + L",1"));
        ASSERT_NO_FATAL_FAILURE(WriteKey(platform::HKEY_CLASSES_ROOT, progId + L"\\shell\\open\\command",
                                         L"\"" + kMainProgram + L"\" \"%1\""));
        journal.Commit(true);
    }
};

// By default the user data files stay, with the folders that hold them,
// and count as done; asked to, the uninstaller removes them too and leaves
// no trace.
TEST_F(UninstallerTest, RemovesTheInstallationAndKeepsUserDataUnlessAsked) {
    const std::wstring commonData = ShellFolder(platform::CSIDL_COMMON_APPDATA) + L"\\Quillon";
    const std::wstring userData = ShellFolder(platform::CSIDL_APPDATA) + L"\\Quillon";
    const std::set<std::wstring> userDataLeft{
        commonData,
        commonData + L"\\Carpentix 7",
        commonData + L"\\Carpentix 7\\Fittings.qlib",
        commonData + L"\\Carpentix 7\\Materials.qlib",
        userData,
        userData + L"\\Carpentix 7",
        userData + L"\\Carpentix 7\\Pictures.qlib",
        userData + L"\\Carpentix 7\\Settings.xml",
    };
    const struct {
        std::vector<std::string> options;
        std::set<std::wstring> left;
    } cases[] = {
        // First the case that leaves the machine as it was, for the next.
        {{"/RemoveUserData"}, {}},
        {{}, userDataLeft},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.options));
        const MachineSnapshot before = TakeSnapshot();
        ASSERT_NO_FATAL_FAILURE(Install());
        // Every kind of change is there to be undone.
        const std::string installed = Difference(before, TakeSnapshot());
        for (const std::string change :
             {"+ file C:\\Program Files (x86)\\Quillon\\Carpentix 7\\Uninstall.ulog", "Carpentix Examples\\Textures",
              "Quillon\\Carpentix 7\\Settings.xml", "Quillon\\Carpentix 7\\Uninstall Carpentix 7.lnk",
              "Uninstall\\Carpentix 7", "Software\\Quillon", "Classes\\.cpx", "Classes\\Carpentix.Project"}) {
            EXPECT_NE(installed.find(change), std::string::npos) << change << " not in\n" << installed;
        }

        const ProgramResult result = Uninstall(test.options);
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_EQ(result.err, "");
        // Counted under the product's identity, which it takes from its own
        // version resource.
        EXPECT_NE(result.out.find("Carpentix7: registered units 1"), std::string::npos) << result.out;
        std::string expected;
        for (const std::wstring& path : test.left) expected += "+ file " + platform::WideToUtf8(path) + "\n";
        EXPECT_EQ(Difference(before, TakeSnapshot()), expected) << result.out;
    }
}

// What the user put into the product's folders stays, and so do the folders
// that hold it; so does what another product of the maker keeps in the
// maker's key. Nothing else of the installation does.
TEST_F(UninstallerTest, KeepsWhatOthersAddedAndWhatHoldsIt) {
    ASSERT_NO_FATAL_FAILURE(WriteKey(platform::HKEY_LOCAL_MACHINE, L"Software\\Quillon", L"Bevelix 3"));
    const MachineSnapshot before = TakeSnapshot();
    ASSERT_NO_FATAL_FAILURE(Install());
    const std::wstring sampleFolder = ShellFolder(platform::CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\" + kSampleFolder;
    writeFile(kInstallFolder + L"\\Lang\\My notes.txt", "notes");
    writeFile(sampleFolder + L"\\Textures\\Cherry.jpg", "cherry");

    const ProgramResult result = Uninstall({"/RemoveUserData"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("kept, not empty"), std::string::npos) << result.out;

    const std::string left = Difference(before, TakeSnapshot());
    const std::vector<std::wstring> expected{
        L"C:\\Program Files (x86)\\Quillon",
        kInstallFolder,
        kInstallFolder + L"\\Lang",
        kInstallFolder + L"\\Lang\\My notes.txt",
        sampleFolder,
        sampleFolder + L"\\Textures",
        sampleFolder + L"\\Textures\\Cherry.jpg",
    };
    std::string expectedText;
    for (const std::wstring& path : expected) expectedText += "+ file " + platform::WideToUtf8(path) + "\n";
    EXPECT_EQ(left, expectedText);
}

// Where a running program's file cannot be deleted (Windows), the uninstaller
// asks the system to delete it, its folder and the maker's folder around it at
// the next restart. Our machine never restarts and refuses, which the report
// names with its error (50), not the deletion's (5); everything else is gone.
TEST_F(UninstallerTest, ItsOwnFileInUseIsLeftForTheNextRestart) {
    const MachineSnapshot before = TakeSnapshot();
    ASSERT_NO_FATAL_FAILURE(Install());
    ::setenv("INSTALLER_FAULTS", ("file-delete:1:5:" + platform::WideToUtf8(kUninstaller)).c_str(), 1);
    const ProgramResult result = Uninstall({"/RemoveUserData"});
    ::unsetenv("INSTALLER_FAULTS");

    EXPECT_EQ(result.exitCode, 2) << result.out << result.err;
    EXPECT_EQ(result.err, "delete " + platform::WideToUtf8(kUninstaller) +
                              ": failed: The request is not supported. (50)\n");
    EXPECT_NE(result.out.find("remove folder " + platform::WideToUtf8(kInstallFolder) + ": kept, not empty"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(Difference(before, TakeSnapshot()), "+ file C:\\Program Files (x86)\\Quillon\n"
                                                  "+ file " + platform::WideToUtf8(kInstallFolder) + "\n"
                                                  "+ file " + platform::WideToUtf8(kUninstaller) + "\n");
}

// Without a log it can read, the uninstaller knows nothing to undo: it says
// so and changes nothing, not even itself.
TEST_F(UninstallerTest, WithoutAReadableLogItChangesNothing) {
    const std::wstring program = L"C:\\Program Files (x86)\\Tools\\Carpentix\\Uninstall.exe";
    const std::wstring log = L"C:\\Program Files (x86)\\Tools\\Carpentix\\Uninstall.ulog";
    const struct {
        const char* name;
        std::optional<std::string> log;  // nullopt: no log at all
        const char* message;
    } cases[] = {
        {"no log", std::nullopt, "no uninstall log"},
        {"not a log", "Carpentix 7.10p was here\r\n", "not a readable uninstall log"},
        {"log of a later format", Utf16Text(L"// Uninstall Log File v2\r\n// Install Carpentix 7.10p\r\n"),
         "not a readable uninstall log"},
    };
    ASSERT_NO_FATAL_FAILURE(WriteProgramLocation());
    for (const auto& test : cases) {
        fs::remove_all(host(L"C:\\Program Files (x86)\\Tools"));
        fs::create_directories(host(program).parent_path());
        fs::copy_file(BuiltUninstaller(), host(program));
        if (test.log) writeFile(log, *test.log);
        const MachineSnapshot before = TakeSnapshot();

        const ProgramResult result = Uninstall({}, program);
        EXPECT_EQ(result.exitCode, 1) << test.name;
        EXPECT_NE(result.err.find(test.message), std::string::npos) << test.name << ": " << result.err;
        EXPECT_EQ(Difference(before, TakeSnapshot()), "") << test.name;
    }
}

// A log it could read only in part still lists, after the line that stopped
// the reading, things no other record names: the uninstaller undoes what it
// read, but keeps the log, itself, their folder and the program location
// value, and says which line stopped it.
TEST_F(UninstallerTest, LogReadOnlyInPartIsKeptWithWhatItStillLists) {
    const struct {
        const char* name;
        std::wstring badLine;
    } cases[] = {
        {"entry of an unknown kind", L"0003:0800:1 -- C:\\Program Files (x86)\\Tools\\Carpentix\\Parts\\C.dll"},
        {"line too long for the reader", L"0003:0100:1 -- C:\\Program Files (x86)\\Tools\\Carpentix\\Parts\\" + std::wstring(600, L'c')},
    };
    ASSERT_NO_FATAL_FAILURE(WriteProgramLocation());
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        fs::remove_all(host(L"C:\\Program Files (x86)\\Tools"));
        const std::wstring parts = kToolFolder + L"\\Parts";
        writeFile(parts + L"\\A.dll", "a");
        writeFile(parts + L"\\B.dll", "b");
        // Header lines 0 to 5, so the bad line is line 9, the tenth.
        PlaceUninstaller(L"0000:00ff:1 -- " + kToolFolder + L"\r\n0001:00ff:1 -- " + parts + L"\r\n0002:0100:1 -- " +
                         parts + L"\\A.dll\r\n" + test.badLine + L"\r\n0004:0100:1 -- " + parts +
                         L"\\B.dll\r\n0005:0102:1 -- " + kToolUninstaller + L"\r\n");
        const MachineSnapshot before = TakeSnapshot();

        const ProgramResult result = Uninstall({}, kToolUninstaller);
        EXPECT_EQ(result.exitCode, 4) << result.out << result.err;
        EXPECT_NE(result.err.find("line 10 of C:\\Program Files (x86)\\Tools\\Carpentix\\Uninstall.ulog"), std::string::npos) << result.err;
        EXPECT_EQ(Difference(before, TakeSnapshot()), "- file C:\\Program Files (x86)\\Tools\\Carpentix\\Parts\\A.dll\n") << result.out;
    }
}

// The installer writes only full paths without "." and ".." elements; the
// uninstaller acts on nothing else a log names as a file or folder, and
// names what it refused. A runtime setup entry's text is no path at all.
TEST_F(UninstallerTest, RefusesPathsThatAreNotFullOrHaveDotElements) {
    const struct {
        const char* kindAndValue;
        std::wstring path;
        std::wstring victim;  // what the path leads to, which must stay; empty: nothing on drive C:
    } cases[] = {
        {"00ff", L"C:\\Program Files (x86)\\Tools\\Empty\\.", L"C:\\Program Files (x86)\\Tools\\Empty"},
        {"00ff", L"Carpentix-probe-folder", L""},
        {"0100", L"C:\\Program Files (x86)\\Tools\\Carpentix\\..\\Victim.txt", L"C:\\Program Files (x86)\\Tools\\Victim.txt"},
        {"0100", L"C:Victim.txt", L"C:\\Victim.txt"},
        {"0100", L"Carpentix-probe.txt", L""},
        {"02ff", L"C:\\Program Files (x86)\\Tools\\.\\Menu.lnk", L"C:\\Program Files (x86)\\Tools\\Menu.lnk"},
        {"03ff", L"\\Carpentix-probe\\Uninstall.lnk", L""},
        {"04ff", L"C:/Users/Public/Desktop/../../../Tools/Desktop.lnk", L"C:\\Tools\\Desktop.lnk"},
    };
    std::wstring lines = L"0000:00ff:1 -- " + kToolFolder + L"\r\n";
    for (const auto& test : cases) {
        const bool folder = std::string_view(test.kindAndValue) == "00ff";
        if (folder && !test.victim.empty()) fs::create_directories(host(test.victim));
        if (!folder && !test.victim.empty()) writeFile(test.victim, "victim");
        // The reader passes over the index: one will do for all of them.
        lines += L"0001:" + platform::Utf8ToWide(test.kindAndValue) + L":1 -- " + test.path + L"\r\n";
    }
    lines += L"0002:07ff:1 -- ..\\Installing DirectX\r\n0003:0102:1 -- " + kToolUninstaller + L"\r\n";
    ASSERT_NO_FATAL_FAILURE(PlaceUninstaller(lines));
    const MachineSnapshot before = TakeSnapshot();

    const ProgramResult result = Uninstall({}, kToolUninstaller);
    EXPECT_EQ(result.exitCode, 2) << result.out << result.err;
    for (const auto& test : cases) {
        const std::string path = platform::WideToUtf8(test.path);
        EXPECT_NE(result.err.find(path + ": refused"), std::string::npos) << path << " not refused in\n" << result.err;
    }
    EXPECT_EQ(result.err.find("DirectX"), std::string::npos) << result.err;
    // Only the uninstaller and its log went, and their folder.
    EXPECT_EQ(Difference(before, TakeSnapshot()),
              "- file C:\\Program Files (x86)\\Tools\\Carpentix\n- file C:\\Program Files (x86)\\Tools\\Carpentix\\Uninstall.exe\n"
              "- file C:\\Program Files (x86)\\Tools\\Carpentix\\Uninstall.ulog\n")
        << result.out << result.err;
}

// Run as administrator, the uninstaller deletes what its log lists: a log a
// standard user can change (in a folder below C:\ that Authenticated Users
// may modify) would let that user choose, so it is not followed at all.
TEST_F(UninstallerTest, RefusesALogAStandardUserCanChange) {
    const std::wstring folder = L"C:\\Tools\\Carpentix";
    const std::wstring victim = L"C:\\Windows\\System32\\drivers\\victim.sys";
    writeFile(victim, "system");
    fs::create_directories(host(folder));
    fs::copy_file(BuiltUninstaller(), host(folder + L"\\Uninstall.exe"));
    // The user writes the log the uninstaller will find.
    const std::string log = platform::WideToUtf8(folder + L"\\Uninstall.ulog");
    const ProgramResult written = RunProgram(BuildDirectory() / "tools" / "machine", {"as-user", "write", log, "x"});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    writeFile(folder + L"\\Uninstall.ulog",
              Utf16Text(L"// Uninstall Log File v1\r\n// w\r\n// Install Carpentix 7.10p\r\n// Install Path : " + folder +
                        L"\r\n// Shortcut Path : \r\n// ----------------\r\n0000:0100:1 -- " + victim + L"\r\n"));
    const MachineSnapshot before = TakeSnapshot();

    const ProgramResult result = Uninstall({}, folder + L"\\Uninstall.exe");
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(result.err.find("can be changed by users other than the administrators"), std::string::npos) << result.err;
    EXPECT_EQ(Difference(before, TakeSnapshot()), "");
}

// Even a log only administrators can change is followed only in the
// installation's folders: its header's, and the product's data folders.
TEST_F(UninstallerTest, ActsOnlyWithinTheInstallationsFolders) {
    const std::wstring victim = L"C:\\Windows\\System32\\drivers\\victim.sys";
    const std::wstring data = L"C:\\ProgramData\\Quillon\\Carpentix 7\\Materials.qlib";
    writeFile(victim, "system");
    writeFile(data, "materials");
    ASSERT_NO_FATAL_FAILURE(PlaceUninstaller(L"0000:00ff:1 -- " + kToolFolder + L"\r\n0001:0100:1 -- " + victim +
                                             L"\r\n0002:0100:1 -- " + data + L"\r\n0003:0102:1 -- " +
                                             kToolUninstaller + L"\r\n"));
    const MachineSnapshot before = TakeSnapshot();

    const ProgramResult result = Uninstall({}, kToolUninstaller);
    EXPECT_EQ(result.exitCode, 2) << result.out << result.err;
    EXPECT_NE(result.err.find(platform::WideToUtf8(victim) + ": refused, not in the installation's folders"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(Difference(before, TakeSnapshot()),
              "- file " + platform::WideToUtf8(kToolFolder) + "\n- file " + platform::WideToUtf8(kToolUninstaller) +
                  "\n- file " + platform::WideToUtf8(kToolFolder) + "\\Uninstall.ulog\n- file " +
                  platform::WideToUtf8(data) + "\n")
        << result.out << result.err;
}

// A user data file is recorded as installed even when the user's own file
// was there before. By default every user data file stays, and so does a
// folder that holds one; "/RemoveUserData", in any letter case, removes
// them.
TEST_F(UninstallerTest, KeepsUserDataFilesUnlessAskedToRemoveThem) {
    const std::wstring usersOwn =
        L"C:\\Users\\" + platform::Utf8ToWide(*setting("user.name")) + L"\\AppData\\Roaming\\Quillon\\Carpentix 7\\Settings.xml";
    const std::wstring dataFolder = L"C:\\ProgramData\\Quillon\\Carpentix 7";
    const std::wstring placed = dataFolder + L"\\Pictures.qlib";
    const std::string userDataGone = "- file " + platform::WideToUtf8(dataFolder) + "\n- file " +
                                     platform::WideToUtf8(placed) + "\n- file " + platform::WideToUtf8(usersOwn) + "\n";
    const std::string uninstallerGone = "- file C:\\Program Files (x86)\\Tools\\Carpentix\n- file C:\\Program Files (x86)\\Tools\\Carpentix\\Uninstall.exe\n"
                                        "- file C:\\Program Files (x86)\\Tools\\Carpentix\\Uninstall.ulog\n";
    const struct {
        std::vector<std::string> options;
        std::string gone;
    } cases[] = {
        {{}, uninstallerGone},
        {{"/removeUSERdata"}, uninstallerGone + userDataGone},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.options));
        fs::remove_all(host(L"C:\\Program Files (x86)\\Tools"));
        writeFile(usersOwn, "the user's own settings");
        writeFile(placed, "pictures");
        ASSERT_NO_FATAL_FAILURE(PlaceUninstaller(
            L"0000:00ff:1 -- " + kToolFolder + L"\r\n0001:0103:1 -- " + usersOwn + L"\r\n0002:00ff:1 -- " + dataFolder +
            L"\r\n0003:0103:1 -- " + placed + L"\r\n0004:0102:1 -- " + kToolUninstaller + L"\r\n"));
        const MachineSnapshot before = TakeSnapshot();

        const ProgramResult result = Uninstall(test.options, kToolUninstaller);
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(Difference(before, TakeSnapshot()), test.gone) << result.out;
        if (test.options.empty()) {
            EXPECT_NE(result.out.find(platform::WideToUtf8(dataFolder) + ": kept, not empty"), std::string::npos)
                << result.out;
        }
    }
}

TEST_F(UninstallerTest, VersionResourceNamesTheUninstallerOfTheProduct) {
    const std::optional<std::wstring> path = platform::posix::ToWindowsPath(fs::absolute(BuiltUninstaller()));
    ASSERT_TRUE(path.has_value());
    const app::VersionInfo info(*path);
    ASSERT_TRUE(info.HasFixedPart());
    EXPECT_EQ(info.FileVersion(), app::kProductFileVersion);
    const struct {
        const wchar_t* name;
        std::wstring value;
    } strings[] = {
        {L"ApplicationId", std::wstring(app::kApplicationIdentity)},
        {L"ProductName", std::wstring(app::kProductName)},
        {L"CompanyName", std::wstring(app::kCompanyName)},
        {L"FileDescription", L"Carpentix Uninstaller"},
        {L"OriginalFilename", L"Uninstall.exe"},
    };
    for (const auto& expected : strings) EXPECT_EQ(info.String(expected.name), expected.value) << expected.name;
}

}  // namespace
