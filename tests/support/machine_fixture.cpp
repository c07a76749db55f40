#include "tests/support/machine_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/faults.h"
#include "platform/posix/machine.h"
#include "platform/posix/res_trailer.h"
#include "platform/posix/sync_objects.h"
#include "platform/text.h"
#include "tests/support/machine_paths.h"
#include "tests/support/test_folder.h"

namespace testing_support {

namespace fs = std::filesystem;
namespace posix = platform::posix;

MachineTest::MachineTest() {
    const fs::path folder = TestFolder::Make(kMachineTestFolderPrefix);
    if (folder.empty()) return;
    machineDirectory_ = folder / "machine";
    ::setenv("INSTALLER_MACHINE", machineDirectory_.c_str(), 1);
    posix::UseMachine(machineDirectory_);
}

void MachineTest::SetUp() {
    ASSERT_FALSE(machineDirectory_.empty()) << "no temporary folder for the test";
    posix::EnsureMachine();
    platform::faults::Clear();
}

void MachineTest::TearDown() {
    platform::faults::Clear();
    if (machineDirectory_.empty()) return;
    std::error_code ec;
    // The machine's Z: drive is a link to the host root: never follow it.
    fs::remove(machineDirectory_ / "drive_z", ec);
    TestFolder::Remove(kMachineTestFolderPrefix, machineDirectory_.parent_path());
}

// ---- the machine's settings: lines of the settings file

::testing::AssertionResult MachineTest::setSetting(std::string_view name, std::string_view value) {
    std::string why;
    if (posix::SetSetting(name, value, &why)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "setting " << name << " = " << value << " refused: " << why;
}

std::optional<std::string> MachineTest::setting(std::string_view name) { return posix::GetSetting(name); }

bool MachineTest::settingsAreOwn() { return true; }

// ---- resources: a .res appended to the program file behind a trailer

::testing::AssertionResult MachineTest::attachResources(const std::wstring& program, std::span<const std::byte> res) {
    if (posix::AttachResources(HostPathOf(program), res)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cannot attach resources to " << platform::WideToUtf8(program);
}

::testing::AssertionResult MachineTest::stripResources(const std::wstring& program) {
    if (posix::StripResources(HostPathOf(program))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cannot strip the resources of " << platform::WideToUtf8(program);
}

// ---- named objects: files of the machine's objects folder

std::optional<std::vector<std::byte>> MachineTest::namedObjectSecurity(std::wstring_view name) {
    return posix::NamedObjectSecurity(name);
}

// ---- files and paths: host links and the Z: drive, the door to the host's root

::testing::AssertionResult MachineTest::linkFile(const std::wstring& existing, const std::wstring& secondName) {
    std::error_code ec;
    fs::create_hard_link(HostPathOf(existing), HostPathOf(secondName), ec);
    if (!ec) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cannot link " << platform::WideToUtf8(secondName) << " to "
                                         << platform::WideToUtf8(existing) << ": " << ec.message();
}

std::wstring MachineTest::pathThroughAnotherDrive(const std::wstring& windowsPath) {
    std::wstring path = L"Z:" + platform::Utf8ToWide(HostPathOf(windowsPath).string());
    for (auto& c : path) {
        if (c == L'/') c = L'\\';
    }
    return path;
}

std::wstring MachineTest::fullDiskFile() { return L"Z:\\dev\\full"; }

// ---- files written and read past the layer

fs::path MachineTest::host(const std::wstring& windowsPath) const { return HostPathOf(windowsPath); }

// ---- the shell's notifications: lines of the machine's log of them

std::optional<std::string> MachineTest::shellNotifications() const {
    std::ifstream in(machineDirectory() / "shell-notifications.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void MachineTest::writeProgram(const std::wstring& windowsPath, const std::string& bytes) const {
    writeFile(windowsPath, bytes);
    // The host starts only files it may execute.
    fs::permissions(host(windowsPath), fs::perms::owner_exec, fs::perm_options::add);
}

}  // namespace testing_support
