// MachineTest on Windows: the machine is the system the tests run on (under
// Wine, a prefix of their own). Each test gets a fresh temporary folder, and
// what it adds to the drive's top folders and to the registry's Software
// keys is taken away again at its end, so tests stay independent.
#include "tests/support/machine_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/faults.h"
#include "platform/text.h"
#include "tests/support/test_folder.h"
#include "tests/support/win32/system_snapshot.h"
#include "tests/support/wine.h"

#include "platform/win32/windows_api.h"

namespace testing_support {

namespace fs = std::filesystem;

namespace {

SystemSnapshot& Snapshot() {
    static SystemSnapshot snapshot;
    return snapshot;
}

// The folder current when the test began: a test that ends elsewhere (after
// a failed assertion) would otherwise keep its folder open and in use.
fs::path& StartFolder() {
    static fs::path folder;
    return folder;
}

std::string Narrow(const std::wstring& text) { return platform::WideToUtf8(text); }

}  // namespace

MachineTest::MachineTest() {
    const fs::path folder = TestFolder::Make(kMachineTestFolderPrefix);
    if (!folder.empty()) machineDirectory_ = folder / "machine";
}

void MachineTest::SetUp() {
    ASSERT_FALSE(machineDirectory_.empty()) << "no temporary folder for the test";
    std::error_code ec;
    fs::create_directories(machineDirectory_, ec);
    ASSERT_FALSE(ec) << ec.message();
    StartFolder() = fs::current_path(ec);
    // What every 64-bit Windows has in the 32-bit view and a fresh 64-bit
    // Wine prefix only in the 64-bit one: the uninstall key, and the graphics
    // runtime's version. They stay when the test ends.
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                                nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key,
                                nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\DirectX", 0, nullptr,
                                REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (::RegQueryValueExW(key, L"Version", nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        static const wchar_t kVersion[] = L"4.09.00.0904";
        ::RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(kVersion), sizeof kVersion);
    }
    ::RegCloseKey(key);
    Snapshot() = SystemSnapshot::Take();
    platform::faults::Clear();
}

void MachineTest::TearDown() {
    platform::faults::Clear();
    if (machineDirectory_.empty()) return;
    std::error_code ec;
    if (!StartFolder().empty()) fs::current_path(StartFolder(), ec);
    Snapshot().RemoveWhatCameSince(machineDirectory_.parent_path());
    TestFolder::Remove(kMachineTestFolderPrefix, machineDirectory_.parent_path());
}

// ---- settings: the system's own, not the test's to change

::testing::AssertionResult MachineTest::setSetting(std::string_view name, std::string_view value) {
    return ::testing::AssertionFailure() << "setting " << name << " = " << value
                                         << " refused: the tests run on a real system, whose settings "
                                            "are not theirs to change";
}

bool MachineTest::settingsAreOwn() { return false; }

std::optional<std::string> MachineTest::setting(std::string_view name) {
    if (name == "user.name") {
        wchar_t buffer[257];
        DWORD size = 257;
        if (::GetUserNameW(buffer, &size)) return Narrow(std::wstring(buffer, size - 1));
    }
    return std::nullopt;
}

// ---- named objects: their descriptor as the system keeps it

std::optional<std::vector<std::byte>> MachineTest::namedObjectSecurity(std::wstring_view name) {
    const std::wstring text(name);
    HANDLE object = ::OpenMutexW(READ_CONTROL, FALSE, text.c_str());
    if (object == nullptr) object = ::OpenSemaphoreW(READ_CONTROL, FALSE, text.c_str());
    if (object == nullptr) object = ::OpenEventW(READ_CONTROL, FALSE, text.c_str());
    if (object == nullptr) return std::nullopt;
    DWORD needed = 0;
    ::GetKernelObjectSecurity(object, DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<std::byte> descriptor(needed);
    const bool read = needed != 0 && ::GetKernelObjectSecurity(object, DACL_SECURITY_INFORMATION,
                                                               descriptor.data(), needed, &needed);
    ::CloseHandle(object);
    if (!read) return std::nullopt;
    return descriptor;
}

// ---- files and paths

::testing::AssertionResult MachineTest::linkFile(const std::wstring& existing, const std::wstring& secondName) {
    if (::CreateHardLinkW(secondName.c_str(), existing.c_str(), nullptr)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cannot link " << Narrow(secondName) << " to " << Narrow(existing)
                                         << ": error " << ::GetLastError();
}

std::wstring MachineTest::pathThroughAnotherDrive(const std::wstring& windowsPath) {
    const std::optional<std::wstring> twin = WineHostDrivePath(windowsPath);
    if (!twin) {
        ADD_FAILURE() << "no second drive leads to " << Narrow(windowsPath)
                      << ": only Wine's Z: drive (the host's root) gives a C: path a second name";
        return {};
    }
    return *twin;
}

std::wstring MachineTest::fullDiskFile() {
    // Wine passes writes to the host's /dev/full through; Windows has no file
    // that is always full.
    return RunningUnderWine() ? L"Z:\\dev\\full" : L"";
}

// ---- files written and read past the layer: on Windows, with the C++ library

// The path as the file system spells it: each existing name in its stored
// letter case, the rest as given.
fs::path MachineTest::host(const std::wstring& windowsPath) const {
    const fs::path given(windowsPath);
    fs::path spelled = given.root_path();
    for (const fs::path& part : given.relative_path()) {
        const fs::path next = spelled / part;
        WIN32_FIND_DATAW found;
        const std::wstring name = part.wstring();
        const HANDLE search = name.find_first_of(L"*?") == std::wstring::npos
                                  ? ::FindFirstFileW(next.c_str(), &found)
                                  : INVALID_HANDLE_VALUE;
        if (search == INVALID_HANDLE_VALUE) {
            spelled = next;
            continue;
        }
        ::FindClose(search);
        spelled /= found.cFileName;
    }
    return spelled;
}

// The system tells the shell's listeners, and keeps no record to read.
std::optional<std::string> MachineTest::shellNotifications() const { return std::nullopt; }

void MachineTest::writeProgram(const std::wstring& windowsPath, const std::string& bytes) const {
    // Windows starts any file by its contents; nothing more to mark.
    writeFile(windowsPath, bytes);
}

}  // namespace testing_support
