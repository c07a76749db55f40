// Modules: the system libraries the layer provides, host libraries loaded
// by their Windows path, processor features and the error mode.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/commctrl.h"
#include "platform/error.h"
#include "platform/faults.h"
#include "platform/file.h"
#include "platform/module.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"

namespace {

class ModuleTest : public testing_support::MachineTest {
protected:
    // The test library, copied into the machine under a Windows name.
    std::wstring InstallTestLibrary() {
        // A Windows path inside the machine; the library is reached through this path, while
        // host() maps it to the real file the copies below create.
        const std::wstring path = L"C:\\Program Files (x86)\\Quillon\\test_module.dll";
        // copy_file does not create missing folders, so the whole parent chain is made first.
        std::filesystem::create_directories(host(path).parent_path());
        // With default options copy_file throws if the target already exists, so this helper can
        // run only once per test.
        std::filesystem::copy_file(CARPENTIX_TEST_MODULE, host(path));
        return path;
    }
    // The folder the system loads its own libraries from.
    static std::wstring SystemFolder() {
        // Starting empty means a failed call yields an empty string rather than stray characters.
        wchar_t folder[platform::MAX_PATH] = L"";
        EXPECT_EQ(platform::SHGetFolderPathW(nullptr, platform::CSIDL_SYSTEM, nullptr, platform::SHGFP_TYPE_CURRENT,
                                             folder),
                  platform::S_OK);
        // The array converts to a wstring up to its first null, so only the folder text is kept.
        return folder;
    }
};

TEST_F(ModuleTest, SystemLibrariesAnswerToAnySpellingOfTheirName) {
    const platform::HMODULE advapi = platform::LoadLibraryW(L"advapi32.dll");
    ASSERT_NE(advapi, nullptr);
    // The name without ".dll" and in another case must give back the handle already loaded, not a
    // second copy.
    EXPECT_EQ(platform::LoadLibraryW(L"ADVAPI32"), advapi);
    // GetModuleHandleW finds the loaded library by the same case-blind name matching as
    // LoadLibraryW.
    EXPECT_EQ(platform::GetModuleHandleW(L"AdvApi32.DLL"), advapi);
    const platform::HMODULE comctl = platform::LoadLibraryW(L"Comctl32.dll");
    ASSERT_NE(comctl, nullptr);
    // Different libraries must get different handles; equal handles would make every lookup above
    // pass trivially.
    EXPECT_NE(comctl, advapi);
    // kernel32 is in every process from its start.
    EXPECT_NE(platform::GetModuleHandleW(L"kernel32.dll"), nullptr);
    // The bare module name is accepted here too, and exports resolve by exact function name.
    EXPECT_NE(platform::GetProcAddress(platform::GetModuleHandleW(L"kernel32"), "GetCurrentProcessId"), nullptr);
    // Loaded from the system folder (names compared without case, as the
    // file system does).
    wchar_t path[300];
    // A zero result means failure, so the path is checked only after a positive length.
    ASSERT_GT(platform::GetModuleFileNameW(comctl, path, 300), 0u);
    EXPECT_TRUE(platform::EqualsIgnoreCase(path, SystemFolder() + L"\\comctl32.dll")) << platform::WideToUtf8(path);
    // Unloading a system library the program holds anyway (every program
    // of ours imports advapi32) keeps it usable, as the system does.
    EXPECT_TRUE(platform::FreeLibrary(advapi));
    EXPECT_NE(platform::GetProcAddress(advapi, "GetFileSecurityW"), nullptr);
}

TEST_F(ModuleTest, CommonControlsVersionComesFromTheMachine) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    const platform::HMODULE comctl = platform::LoadLibraryW(L"comctl32.dll");
    auto* getVersion =
        reinterpret_cast<platform::DLLGETVERSIONPROC>(platform::GetProcAddress(comctl, "DllGetVersion"));
    ASSERT_NE(getVersion, nullptr);
    platform::DLLVERSIONINFO info{};
    // cbSize must be set before the call; the next test shows that an unknown size is refused.
    info.cbSize = sizeof info;
    ASSERT_EQ(getVersion(&info), platform::S_OK);
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 16u);

    // The same function pointer, with no reload, reports the new setting, so the version is read
    // from the machine on each call.
    ASSERT_TRUE(setSetting("comctl32.version", "5.82"));
    ASSERT_EQ(getVersion(&info), platform::S_OK);
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 82u);
}

TEST_F(ModuleTest, CommonControlsVersionWantsAKnownStructureSize) {
    auto* getVersion = reinterpret_cast<platform::DLLGETVERSIONPROC>(
        platform::GetProcAddress(platform::LoadLibraryW(L"comctl32.dll"), "DllGetVersion"));
    ASSERT_NE(getVersion, nullptr);
    platform::DLLVERSIONINFO info{};
    info.cbSize = sizeof info;
    ASSERT_EQ(getVersion(&info), platform::S_OK);
    // A size the function does not know gives E_INVALIDARG; only sizeof(DLLVERSIONINFO) is shown
    // to succeed.
    info.cbSize = 4;
    EXPECT_EQ(getVersion(&info), platform::E_INVALIDARG);
}

TEST_F(ModuleTest, InitCommonControlsExChecksTheRequestSize) {
    auto* initialize = reinterpret_cast<platform::INITCOMMONCONTROLSEXPROC>(
        platform::GetProcAddress(platform::LoadLibraryW(L"comctl32"), "InitCommonControlsEx"));
    ASSERT_NE(initialize, nullptr);
    // dwSize comes first and the class flags are OR-ed into the second field.
    platform::INITCOMMONCONTROLSEX classes{sizeof classes, platform::ICC_WIN95_CLASSES |
                                                              platform::ICC_STANDARD_CLASSES |
                                                              platform::ICC_LINK_CLASS};
    EXPECT_TRUE(initialize(&classes));
    classes.dwSize = 4;
    // The same flags with dwSize 4 fail, so the size check is made before the flags are used.
    EXPECT_FALSE(initialize(&classes));
}

TEST_F(ModuleTest, MachineSettingHidesSystemExports) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    const platform::HMODULE comctl = platform::LoadLibraryW(L"comctl32.dll");
    // Entries are "module!function" pairs separated by a comma and a blank; module names match
    // with or without ".dll" and in any case.
    ASSERT_TRUE(setSetting("system.missing-exports", "kernel32!SetErrorMode, Comctl32.dll!InitCommonControlsEx"));
    EXPECT_EQ(platform::GetProcAddress(comctl, "InitCommonControlsEx"), nullptr);
    // A hidden export fails exactly as a missing one does, with ERROR_PROC_NOT_FOUND.
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_PROC_NOT_FOUND);
    // Only the listed function is hidden; other exports of the same module still resolve.
    EXPECT_NE(platform::GetProcAddress(comctl, "DllGetVersion"), nullptr);
    EXPECT_EQ(platform::GetProcAddress(platform::GetModuleHandleW(L"kernel32"), "SetErrorMode"), nullptr);
    // Names are exact: another function of the same name elsewhere is kept.
    EXPECT_EQ(platform::GetProcAddress(comctl, "NoSuchFunction"), nullptr);
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_PROC_NOT_FOUND);
}

TEST_F(ModuleTest, HostLibraryIsLoadedByItsWindowsPath) {
    const std::wstring path = InstallTestLibrary();
    const platform::HMODULE module = platform::LoadLibraryW(path.c_str());
    // On failure the last error is streamed, so the failure message shows why the load was
    // refused.
    ASSERT_NE(module, nullptr) << platform::GetLastError();
    auto* answer = reinterpret_cast<int (*)()>(platform::GetProcAddress(module, "TestModuleAnswer"));
    ASSERT_NE(answer, nullptr);
    // The call goes into real host code loaded from the copied file, so its return value proves
    // the right library is mapped.
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(platform::GetProcAddress(module, "NoSuchFunction"), nullptr);
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_PROC_NOT_FOUND);

    // Loaded twice, freed twice: one module.
    EXPECT_EQ(platform::LoadLibraryW(L"c:\\program files (x86)\\quillon\\TEST_MODULE.dll"), module);
    // The full path and the base name without extension, in another case, both find the module
    // loaded above.
    EXPECT_EQ(platform::GetModuleHandleW(path.c_str()), module);
    EXPECT_EQ(platform::GetModuleHandleW(L"Test_Module"), module);
    // The module was loaded twice, so the first free only lowers the count and the handle stays
    // findable.
    EXPECT_TRUE(platform::FreeLibrary(module));
    EXPECT_EQ(platform::GetModuleHandleW(path.c_str()), module);
    EXPECT_TRUE(platform::FreeLibrary(module));
    EXPECT_EQ(platform::GetModuleHandleW(path.c_str()), nullptr);
    // After the last free the module is gone, and the failed lookup sets ERROR_MOD_NOT_FOUND.
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_MOD_NOT_FOUND);
}

TEST_F(ModuleTest, LoadFailures) {
    // The file sits in the system folder, so the bare name "broken" below is found by the search
    // and then rejected for its content.
    const std::wstring broken = SystemFolder() + L"\\broken.dll";
    writeFile(broken, "not a library");
    struct Case {
        const wchar_t* name;
        platform::DWORD error;
    };
    // A missing name fails the same way whether it is bare or a full path; only the empty name is
    // an invalid parameter.
    for (const Case c : {Case{L"nosuch.dll", platform::ERROR_MOD_NOT_FOUND},
                         Case{L"C:\\Windows\\nosuch.dll", platform::ERROR_MOD_NOT_FOUND},
                         Case{L"broken", platform::ERROR_BAD_EXE_FORMAT},  // found in the system folder
                         Case{L"", platform::ERROR_INVALID_PARAMETER}}) {
        EXPECT_EQ(platform::LoadLibraryW(c.name), nullptr) << platform::WideToUtf8(c.name);
        // The error is read straight after each load, before any other call can replace it.
        EXPECT_EQ(platform::GetLastError(), c.error) << platform::WideToUtf8(c.name);
    }
    // The system folder is the system's own: nothing of the test stays there.
    EXPECT_TRUE(platform::DeleteFileW(broken.c_str()));
}

TEST_F(ModuleTest, InjectedLoadFailure) {
    // The injected fault matches the comctl32 name even when spelled "Comctl32.dll", and only that
    // library.
    platform::faults::Add({platform::faults::Operation::ModuleLoad, 0, platform::ERROR_MOD_NOT_FOUND, L"comctl32"});
    EXPECT_EQ(platform::LoadLibraryW(L"Comctl32.dll"), nullptr);
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_MOD_NOT_FOUND);
    // Other libraries still load, so the fault stays limited to the matching name.
    EXPECT_NE(platform::LoadLibraryW(L"advapi32.dll"), nullptr);
}

TEST_F(ModuleTest, Sse2FollowsTheMachineSetting) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    ASSERT_TRUE(setSetting("cpu.sse2", "no"));
    EXPECT_FALSE(platform::IsProcessorFeaturePresent(platform::PF_XMMI64_INSTRUCTIONS_AVAILABLE));
    ASSERT_TRUE(setSetting("cpu.sse2", "yes"));
    EXPECT_TRUE(platform::IsProcessorFeaturePresent(platform::PF_XMMI64_INSTRUCTIONS_AVAILABLE));
}

// A plain TEST without the machine fixture; the mode belongs to the whole process, so the last
// line restores the original for later tests.
TEST(ErrorMode, SetReturnsThePreviousModeForTheWholeProcess) {
    const platform::UINT original = platform::GetErrorMode();
    const platform::UINT wanted = platform::SEM_FAILCRITICALERRORS | platform::SEM_NOOPENFILEERRORBOX;
    EXPECT_EQ(platform::SetErrorMode(wanted), original);
    EXPECT_EQ(platform::GetErrorMode(), wanted);
    EXPECT_EQ(platform::SetErrorMode(original), wanted);
}

}  // namespace
