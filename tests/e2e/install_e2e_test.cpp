// The real installer installing the stand-in product as a user does, through
// the script view, onto a fresh machine: what lands where, what the product's
// uninstaller takes away again, and a failed installation that leaves no
// trace.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "journal/uninstall_log_reader.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "tests/e2e/installer_fixture.h"
#include "tests/support/dacl_text.h"
#include "tests/support/machine_snapshot.h"

namespace {

using namespace e2e;

const std::wstring kMainProgram = std::wstring(kProductFolder) + L"\\Carpentix.exe";
const std::wstring kUninstaller = std::wstring(kProductFolder) + L"\\Uninstall.exe";
const std::wstring kLog = std::wstring(kProductFolder) + L"\\Uninstall.ulog";
const std::wstring kStartMenu = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Quillon\\Carpentix 7";
const std::wstring kSharedData = L"C:\\ProgramData\\Quillon\\Carpentix 7";
// Quick mode: start page, mode page, Install, then the end page and Exit.
const std::string kQuickInstall = "press next\npress next\npress next\npress next\npress exit\n";

// A line of the on-screen log as the transcript shows it: the step's text
// appended, then its end.
std::string LogLine(const std::string& step, const std::string& end) {
    return "append page4.1015: " + step + "\nappend page4.1015: " + end + "\n";
}

class InstallEndToEndTest : public InstallerRunTest {
protected:
    std::string Install(const std::string& script = kQuickInstall) {
        const ProgramResult result = RunInstaller(script);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ReadText(transcript());
    }

    std::optional<std::wstring> Value(platform::HKEY root, const std::wstring& key, const wchar_t* name) const {
        platform::HKEY handle = nullptr;
        if (platform::RegOpenKeyExW(root, key.c_str(), 0, platform::KEY_READ, &handle) != 0) return std::nullopt;
        platform::DWORD type = 0;
        platform::DWORD size = 0;
        std::optional<std::wstring> text;
        if (platform::RegQueryValueExW(handle, name, &type, nullptr, &size) == 0 && size >= 2) {
            std::vector<platform::BYTE> bytes(size);
            platform::RegQueryValueExW(handle, name, &type, bytes.data(), &size);
            text = std::wstring(reinterpret_cast<const char16_t*>(bytes.data()),
                                reinterpret_cast<const char16_t*>(bytes.data()) + size / 2 - 1);
        }
        platform::RegCloseKey(handle);
        return text;
    }

    bool Exists(const std::wstring& path) const { return std::filesystem::exists(host(path)); }
    platform::DWORD Attributes(const std::wstring& path) const { return platform::GetFileAttributesW(path.c_str()); }
};

TEST_F(InstallEndToEndTest, AFreshQuickInstallationPlacesAndRegistersEverything) {
    const std::string text = Install();
    EXPECT_TRUE(text.ends_with("frame-end: 1\n")) << text;

    // The programs, read-only, and the product's files in every folder.
    for (const std::wstring& program : {kMainProgram, kUninstaller}) {
        EXPECT_NE(Attributes(program) & platform::FILE_ATTRIBUTE_READONLY, 0u) << platform::WideToUtf8(program);
    }
    EXPECT_EQ(readFile(kMainProgram), ReadText(BuildDirectory() / "product" / "Carpentix.exe"));
    EXPECT_EQ(readFile(kUninstaller), ReadText(BuildDirectory() / "product" / "Uninstall.exe"));
    EXPECT_TRUE(Exists(std::wstring(kProductFolder) + L"\\Lang"));
    EXPECT_TRUE(Exists(L"C:\\Users\\Public\\Desktop\\Carpentix Examples"));
    EXPECT_NE(testing_support::DaclText(kSharedData).find("(A;OICI;FA;;;BU)"), std::string::npos)
        << testing_support::DaclText(kSharedData);

    // Two Start-menu shortcuts and one on the desktop.
    EXPECT_TRUE(Exists(kStartMenu));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(host(kStartMenu)), {}), 2);
    EXPECT_NE(text.find(LogLine("Shortcuts Creation...", "OK")), std::string::npos) << text;

    // The registration, the program's location, the language, the
    // associations written by the product's registration run.
    const std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Carpentix 7";
    EXPECT_EQ(Value(platform::HKEY_LOCAL_MACHINE, key, L"UninstallString"), L"\"" + kUninstaller + L"\"");
    EXPECT_EQ(Value(platform::HKEY_LOCAL_MACHINE, L"Software\\Quillon", L"Carpentix 7 Path"), kMainProgram);
    EXPECT_EQ(Value(platform::HKEY_CLASSES_ROOT, L".cpx", nullptr), L"Carpentix.Project");
    EXPECT_NE(text.find(LogLine("Registry Data Writing...", "OK")), std::string::npos) << text;

    // The log beside the uninstaller, read back by the installer's reader.
    const journal::UninstallLog log = journal::ReadUninstallLog(kLog);
    EXPECT_EQ(log.installText, L"Carpentix 7.10p");
    EXPECT_FALSE(log.stoppedAtLine.has_value());
    EXPECT_GT(log.entries.size(), 20u);
    EXPECT_NE(text.find(LogLine("Installation Data Writing...", "OK")), std::string::npos) << text;

    // The work folder is gone, and the on-screen log went step by step.
    const std::wstring temp = L"C:\\Users";
    bool workFolderLeft = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(host(temp))) {
        if (entry.path().filename().string().starts_with("quillon_{")) workFolderLeft = true;
    }
    EXPECT_FALSE(workFolderLeft);
    const std::size_t preparing = text.find(LogLine("Preparing Installation...", "OK"));
    const std::size_t copying = text.find("Copying File  ");
    const std::size_t shortcuts = text.find("Shortcuts Creation...");
    const std::size_t registry = text.find("Registry Data Writing...");
    ASSERT_NE(preparing, std::string::npos) << text;
    EXPECT_LT(preparing, copying);
    EXPECT_LT(copying, shortcuts);
    EXPECT_LT(shortcuts, registry);
    EXPECT_NE(text.find("text page4.1003: Click on 'Next' to continue.\n"), std::string::npos) << text;
}

// What the installation added, the product's own uninstaller takes away.
// It keeps by design the runtime setup's record (the graphics runtime is
// shared) and the shell's notification log of the machine.
TEST_F(InstallEndToEndTest, TheProductsUninstallerLeavesTheMachineAsItWas) {
    // The machine as a new one is, once the installer has started once.
    ASSERT_EQ(RunInstaller("press exit\nanswer yes\n").exitCode, 0);
    const auto before = testing_support::TakeSnapshot({});

    Install();
    const ProgramResult removed = testing_support::RunProgram(host(kUninstaller), {"/RemoveUserData"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;

    const std::string difference = testing_support::Difference(before, testing_support::TakeSnapshot({}));
    // Only the runtime setup's own record may differ.
    std::string unexpected;
    std::size_t start = 0;
    while (start < difference.size()) {
        const std::size_t end = difference.find('\n', start);
        const std::string line = difference.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.find("DirectX") == std::string::npos) unexpected += line + "\n";
        if (end == std::string::npos) break;
        start = end + 1;
    }
    EXPECT_EQ(unexpected, "") << difference;
}

// A failure during the extraction undoes the whole run; the same installer
// run again without it completes.
TEST_F(InstallEndToEndTest, AFailedExtractionLeavesNoTraceAndASecondRunSucceeds) {
    ASSERT_EQ(RunInstaller("press exit\nanswer yes\n").exitCode, 0);
    const auto before = testing_support::TakeSnapshot({});
    const struct {
        const char* what;
        const char* fault;
        const char* code;
    } cases[] = {
        {"first file", "file-write:1:112:C:\\Program Files (x86)\\Quillon\\Carpentix 7", "1:00000070"},
        {"a middle file", "file-write:1:112:C:\\ProgramData\\Quillon", "1:00000070"},
        {"a folder", "folder-create:0:5:C:\\Program Files (x86)\\Quillon\\Carpentix 7\\Lang", "1:00000005"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv("INSTALLER_FAULTS", c.fault, 1);
        const std::string text = Install("press next\npress next\npress next\npress exit\nanswer yes\n");
        ::unsetenv("INSTALLER_FAULTS");
        EXPECT_NE(text.find(std::string("Installation failed (Error Code ") + c.code + ")."), std::string::npos)
            << text;
        EXPECT_EQ(testing_support::Difference(before, testing_support::TakeSnapshot({})), "");
    }
    const std::string text = Install();
    EXPECT_TRUE(text.ends_with("frame-end: 1\n")) << text;
    EXPECT_TRUE(Exists(kLog));
}

}  // namespace
