// Every test gets a machine of its own in a fresh temporary directory, so
// tests are independent and can run in parallel.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Creates a new empty machine directory, points the layer (and child
// processes, through INSTALLER_MACHINE) at it, and removes it afterwards.
//
// Tests of the layer's contract prepare and inspect the machine only through
// the operations below (or through the layer itself): they say what a test
// wants of the machine, and each implementation of the layer says how its
// machine does it.
class MachineTest : public ::testing::Test {
public:
    // ---- the machine's settings ("user.langid", "temp", "folder.personal", ...)

    // Changes a setting; a failure names the reason.
    static ::testing::AssertionResult setSetting(std::string_view name, std::string_view value);
    // The value a setting has now; nullopt for a setting the machine does not know.
    static std::optional<std::string> setting(std::string_view name);
    // Whether the settings are the tests' to change: on our machine they are;
    // a real system's (Windows, Wine) are not.
    static bool settingsAreOwn();

    // ---- resources carried by a program file

    // Gives the program at a Windows path the resources of a .res file,
    // replacing those it carried.
    static ::testing::AssertionResult attachResources(const std::wstring& program, std::span<const std::byte> res);
    // Takes every resource off the program; success too when it had none.
    static ::testing::AssertionResult stripResources(const std::wstring& program);

    // ---- named objects

    // The security descriptor stored with a named object (self-relative);
    // nullopt when the machine has no object of that name.
    static std::optional<std::vector<std::byte>> namedObjectSecurity(std::wstring_view name);

    // ---- files and paths the layer has no call to make

    // Gives an existing file a second name on its drive (a hard link).
    static ::testing::AssertionResult linkFile(const std::wstring& existing, const std::wstring& secondName);
    // A path of the same file or folder through another drive than its own.
    static std::wstring pathThroughAnotherDrive(const std::wstring& windowsPath);
    // A file that exists and refuses every write for want of disk space;
    // empty when the system has none (the tests that need one skip).
    static std::wstring fullDiskFile();

protected:
    // The test's machine is made with the fixture, before a derived
    // fixture's members: what they open (an installation state's instance
    // lock, say) then lives on this test's machine, not on the last one's.
    MachineTest();
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& machineDirectory() const { return machineDirectory_; }
    // Host path of a Windows path on this machine.
    std::filesystem::path host(const std::wstring& windowsPath) const;
    // Writes a file with the given bytes at a Windows path, creating folders.
    void writeFile(const std::wstring& windowsPath, const std::string& bytes) const;
    // As writeFile, for a file the machine then tries to start as a program.
    void writeProgram(const std::wstring& windowsPath, const std::string& bytes) const;
    std::string readFile(const std::wstring& windowsPath) const;

    // What the shell was told of changes (SHChangeNotify), a line each
    // ("mkdir C:\A"); nullopt where the system keeps no record of it.
    std::optional<std::string> shellNotifications() const;

private:
    std::filesystem::path machineDirectory_;
};

// A test that changes the machine's settings runs only where they are its own.
#define SKIP_UNLESS_SETTINGS_ARE_OWN()                                              \
    do {                                                                            \
        if (!::testing_support::MachineTest::settingsAreOwn()) {                    \
            GTEST_SKIP() << "the system's settings are not the test's to change";   \
        }                                                                           \
    } while (false)

// The build directory (tests find built tools and programs there).
std::filesystem::path BuildDirectory();

}  // namespace testing_support
