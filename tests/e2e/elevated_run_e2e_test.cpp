// The elevated installer against a hostile standard user of the same
// machine: the test holds the installer at the moment that matters (a pause
// fault rule) and attacks as that user would (machine as-user), then lets
// the installer go on.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/text.h"
#include "tests/e2e/installer_fixture.h"

namespace e2e {
namespace {

const std::string kQuickInstall = "press next\npress next\npress next\npress next\npress exit\n";

// Creates the file that releases a held call when it goes out of scope.
struct ReleaseAtEnd {
    fs::path file;
    ~ReleaseAtEnd() { std::ofstream(file) << ""; }
};

class ElevatedRunTest : public InstallerRunTest {
protected:
    // What the user tries while the installer is held before loading the
    // runtime setup library from its work folder.
    void Attack();

    ProgramResult machine(const std::vector<std::string>& args) {
        return testing_support::RunProgram(BuildDirectory() / "tools" / "machine", args);
    }

    // Waits up to a minute for a host file.
    static bool WaitFor(const fs::path& file) {
        for (int i = 0; i < 1200 && !fs::exists(file); ++i) std::this_thread::sleep_for(50ms);
        return fs::exists(file);
    }

    // The run's work folder in the system's temporary folder; empty when
    // there is none.
    std::string WorkFolder() const {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(host(L"C:\\Windows\\Temp"), ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("quillon_{", 0) == 0) return "C:\\Windows\\Temp\\" + name;
        }
        return {};
    }
};

TEST_F(ElevatedRunTest, TheRuntimeSetupsFolderCannotBeSwappedBeforeItsLibraryIsLoaded) {
    const fs::path release = work() / "go";
    ::setenv("INSTALLER_FAULTS", ("module-load:1:pause:" + release.string() + ":C:\\Windows\\Temp\\quillon_").c_str(),
             1);
    auto installer = StartInstaller("installer", kQuickInstall);
    ::unsetenv("INSTALLER_FAULTS");
    {
        // Whatever fails below, the installer is let go at the end of the attack.
        const ReleaseAtEnd letGo{release};
        ASSERT_TRUE(WaitFor(fs::path(release) += ".reached")) << "the installer never came to load the library";
        Attack();
    }
    const auto result = installer->Wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string text = ReadText(transcript());
    EXPECT_TRUE(text.ends_with("frame-end: 1\n")) << text;
    // The work folder is gone with the run; the user's own folder stays.
    EXPECT_EQ(WorkFolder(), "");
    EXPECT_TRUE(fs::is_directory(host(L"C:\\Windows\\Temp\\planted")));
}

void ElevatedRunTest::Attack() {
    const std::string folder = WorkFolder();
    ASSERT_FALSE(folder.empty());
    // The user is at work in the shared temporary folder...
    EXPECT_EQ(machine({"as-user", "mkdir", "C:\\Windows\\Temp\\planted"}).exitCode, 0);
    // ...but can neither move the work folder away nor put anything into it.
    const auto renamed = machine({"as-user", "rename", folder, "C:\\Windows\\Temp\\moved"});
    EXPECT_EQ(renamed.err, "machine: as-user rename: error 5\n");
    const auto planted = machine({"as-user", "write", folder + "\\DSetup.dll", "the user's library"});
    EXPECT_EQ(planted.err, "machine: as-user write: error 5\n");
    EXPECT_EQ(machine({"as-user", "mkdir", folder + "\\x"}).exitCode, 1);
    EXPECT_EQ(machine({"access", "--writable-by-user", folder}).out, "");
}

// An uninstall log beside the installer in the user's Downloads names
// system folders as the installation's: the elevated run must not take it.
TEST_F(ElevatedRunTest, ALogPlantedBesideTheInstallerIsIgnored) {
    InstallProgram("7.10.16.0");  // an update: the earlier log is looked for
    const std::string downloads = "C:\\Users\\" + *setting("user.name") + "\\Downloads";
    const std::wstring planted =
        L"// Uninstall Log File v1\r\n"
        L"// ############ WARNING: Do not delete or modify this file. ############\r\n"
        L"// Install Carpentix 7.10n\r\n"
        L"// Install Path : C:\\Windows\\SysWOW64\r\n"
        L"// Shortcut Path : C:\\Windows\\SysWOW64\r\n"
        L"// ------------------------------------\r\n"
        L"0000:00ff:1 -- C:\\Windows\\SysWOW64\\kernel32.dll\r\n";
    const auto bytes = platform::WideToUtf16LeBytes(planted, false);
    std::ofstream(work() / "planted.ulog", std::ios::binary)
        << "\xFF\xFE" << std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string installer = (BuildDirectory() / "InstallCarpentix7.10p").string();
    // The user downloads the installer and puts the log beside it.
    ASSERT_EQ(machine({"as-user", "mkdir", downloads}).exitCode, 0);
    ASSERT_EQ(machine({"as-user", "copy", "Z:" + installer, downloads + "\\InstallCarpentix7.10p"}).exitCode, 0);
    ASSERT_EQ(machine({"as-user", "copy", "Z:" + (work() / "planted.ulog").string(), downloads + "\\Uninstall.ulog"})
                  .exitCode,
              0);
    const fs::path copied = host(platform::Utf8ToWide(downloads + "\\InstallCarpentix7.10p"));
    fs::permissions(copied, fs::perms::owner_exec, fs::perm_options::add);

    const fs::path scriptFile = work() / "quick.script";
    std::ofstream(scriptFile) << kQuickInstall;
    ::setenv("INSTALLER_SCRIPT", scriptFile.c_str(), 1);
    ::setenv("INSTALLER_TRANSCRIPT", transcript().c_str(), 1);
    const auto result = RunningProgram(copied, {}).Wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string text = ReadText(transcript());
    EXPECT_NE(text.find("installKind: 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("installFolder: C:\\Program Files (x86)\\Quillon\\Carpentix 7\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("SysWOW64"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("frame-end: 1\n")) << text;
}

std::string CustomInstall(const std::string& folder) {
    return "press next\nclick page1.1019\npress next\ntype page2.1007 " + folder +
           "\npress next\npress next\npress next\npress next\npress exit\n";
}

// Below C:\ users may make folders and modify what the installer makes in
// them by inheritance: the installation's folders are closed from their
// creation, so the program the registration run starts with the installer's
// rights cannot be replaced after its read-back, nor the folder moved away.
TEST_F(ElevatedRunTest, TheInstallationFolderIsClosedWhenTheProductRegisters) {
    const std::string folder = "C:\\Custom\\Carpentix 7";
    const fs::path release = work() / "go";
    ::setenv("INSTALLER_FAULTS", ("process-start:1:pause:" + release.string() + ":" + folder).c_str(), 1);
    auto installer = StartInstaller("installer", CustomInstall(folder));
    ::unsetenv("INSTALLER_FAULTS");
    {
        const ReleaseAtEnd letGo{release};
        ASSERT_TRUE(WaitFor(fs::path(release) += ".reached")) << "the installer never came to start the product";
        // The user may make folders of their own beside it...
        EXPECT_EQ(machine({"as-user", "mkdir", "C:\\Custom2"}).exitCode, 0);
        // ...but not replace the program, add a library beside it, or move the folder.
        EXPECT_EQ(machine({"as-user", "write", folder + "\\Carpentix.exe", "the user's program"}).err,
                  "machine: as-user write: error 5\n");
        EXPECT_EQ(machine({"as-user", "write", folder + "\\version.dll", "the user's library"}).err,
                  "machine: as-user write: error 5\n");
        EXPECT_EQ(machine({"as-user", "rename", "C:\\Custom", "C:\\Moved"}).err, "machine: as-user rename: error 5\n");
        EXPECT_EQ(machine({"access", "--writable-by-user", "C:\\Custom"}).out, "");
    }
    const auto result = installer->Wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(ReadText(transcript()).ends_with("frame-end: 1\n")) << ReadText(transcript());
    EXPECT_EQ(ReadText(host(platform::Utf8ToWide(folder + "\\Carpentix.exe"))),
              ReadText(BuildDirectory() / "product" / "Carpentix.exe"));
    // At the end, nothing the elevated run or the uninstaller executes or
    // follows can be changed by the user...
    EXPECT_EQ(machine({"access", "--writable-by-user", "C:\\Custom"}).out, "");
    // ...and the uninstaller follows its log and leaves nothing behind there.
    const auto removed = machine({"run", folder + "\\Uninstall.exe"});
    EXPECT_EQ(removed.exitCode, 0) << removed.out << removed.err;
    EXPECT_FALSE(fs::exists(host(L"C:\\Custom")));
}

// A folder the user made is theirs to change: the installation is refused
// there before anything is done.
TEST_F(ElevatedRunTest, AFolderAUserMadeIsRefused) {
    ASSERT_EQ(machine({"as-user", "mkdir", "C:\\Apps"}).exitCode, 0);
    ASSERT_NE(machine({"access", "--writable-by-user", "C:\\Apps"}).out, "");
    const auto result = StartInstaller("installer", CustomInstall("C:\\Apps\\Carpentix 7"))->Wait();
    const std::string text = ReadText(transcript());
    EXPECT_NE(text.find("The folder 'C:\\Apps\\Carpentix 7' can be changed by users without Administrator Rights"),
              std::string::npos)
        << text;
    EXPECT_FALSE(fs::exists(host(L"C:\\Apps\\Carpentix 7")));
    (void)result;
}

// A clean-up that fails once (a scanner holding a file, say) is tried again
// at the end of the run: neither the work folder nor a backup is left in
// the system's temporary folder.
TEST_F(ElevatedRunTest, WhatAFailedCleanUpLeftGoesAtTheEndOfTheRun) {
    for (const char* rule : {"file-delete:1:32:C:\\Windows\\Temp\\quillon_{",
                             "file-delete:1:32:C:\\Windows\\Temp\\quillon_backup_"}) {
        SCOPED_TRACE(rule);
        InstallProgram("7.10.16.1");  // a reinstallation: the program is backed up
        ::setenv("INSTALLER_FAULTS", rule, 1);
        const auto result = StartInstaller("installer", kQuickInstall)->Wait();
        ::unsetenv("INSTALLER_FAULTS");
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(ReadText(transcript()).ends_with("frame-end: 1\n")) << ReadText(transcript());
        std::vector<std::string> left;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(host(L"C:\\Windows\\Temp"), ec)) {
            if (entry.path().filename().string().rfind("quillon_", 0) == 0) left.push_back(entry.path().filename());
        }
        EXPECT_EQ(left, std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace e2e
