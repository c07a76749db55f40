// The stand-in graphics runtime setup, DSetup.dll, loaded the way the
// installer loads it: the version it reads from the machine's registry, the
// setup's run with its messages, and the outcome a test chooses.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/registry_text.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/runtime_registry.h"

namespace {

namespace fs = std::filesystem;
using platform::BYTE;
using platform::DWORD;

using Callback = std::uint32_t (*)(std::uint32_t, std::uint32_t, char*, char*, void*);
using GetVersion = int (*)(std::uint32_t*, std::uint32_t*);
using SetCallback = int (*)(Callback);
using SetupFunction = int (*)(void*, wchar_t*, std::uint32_t);

using testing_support::kRuntimeKey;
const std::wstring kRoot = L"C:\\Setup";

// Filled by RecordReason because the callback is a plain function pointer with no context to carry
// a test object; SetUp clears it so each test sees only the reasons from its own runs.
std::vector<std::uint32_t> reasons;

// Keeps only the first argument, in call order, and returns 1 for every call.
std::uint32_t RecordReason(std::uint32_t reason, std::uint32_t, char*, char*, void*) {
    reasons.push_back(reason);
    return 1;
}

// Each test copies the built DLL into the machine's C:\Setup, loads it from there and resolves
// three exports by name; the test bodies only call these three pointers.
class DSetupTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        reasons.clear();
        const fs::path built = testing_support::BuildDirectory() / "product" / "DSetup.dll";
        ASSERT_TRUE(fs::is_regular_file(built)) << built;
        fs::create_directories(host(kRoot));
        fs::copy_file(built, host(kRoot + L"\\DSetup.dll"));
        module_ = platform::LoadLibraryW((kRoot + L"\\DSetup.dll").c_str());
        ASSERT_NE(module_, nullptr);
        getVersion = Find<GetVersion>("DirectXSetupGetVersion");
        setCallback = Find<SetCallback>("DirectXSetupSetCallback");
        setup = Find<SetupFunction>("DirectXSetupW");
        // A missing export leaves its pointer null, and this assertion ends the test before any
        // body could call through it.
        ASSERT_TRUE(getVersion != nullptr && setCallback != nullptr && setup != nullptr);
    }
    // Unloaded before the machine goes: the library's layer settles on the
    // machine of its first call, so each test loads it afresh.
    void TearDown() override {
        if (module_ != nullptr) platform::FreeLibrary(module_);
        MachineTest::TearDown();
    }

    template <class Function>
    Function Find(const char* name) {
        // GetProcAddress gives null for an unknown name, and the cast keeps it null, which is what
        // the check in SetUp relies on.
        return reinterpret_cast<Function>(platform::GetProcAddress(module_, name));
    }

    static void SetVersion(const std::wstring& text) { testing_support::SetRuntimeVersion(text); }
    static void SetNumber(const wchar_t* name, DWORD value) { testing_support::SetRuntimeNumber(name, value); }
    static std::optional<DWORD> Number(const wchar_t* name) { return testing_support::RuntimeNumber(name); }

    // The root is taken by value because the setup export wants a mutable wchar_t buffer, and
    // data() of a local copy provides one. The callback is set again before each run, and the
    // flags value passed here is the one later read back as "Setup flags".
    int RunSetup(std::wstring root = kRoot) {
        setCallback(&RecordReason);
        return setup(nullptr, root.data(), 0x10018);
    }
    // Without this file in the root, the setup returns -2, makes no callback and records no run.
    void WriteCabinet() { writeFile(kRoot + L"\\DirectX.cab", "cabinet"); }

    GetVersion getVersion = nullptr;
    SetCallback setCallback = nullptr;
    SetupFunction setup = nullptr;

private:
    platform::HMODULE module_ = nullptr;
};

TEST_F(DSetupTest, ANewMachineHasARuntimeTheInstallerUpdates) {
    // Written as every program writes a text value.
    app::RegistryKeyHolder key;
    ASSERT_TRUE(app::OpenMachineKey(kRuntimeKey, platform::KEY_READ, key));
    EXPECT_EQ(app::ReadRegistryText(key.get(), L"Version"), L"4.09.00.0904");

    std::uint32_t version = 0;
    std::uint32_t revision = 0;
    // A nonzero result means the text was understood; 4.09.00.0904 gives 0x00040009 (4 in the high
    // half, 9 in the low) and revision 904.
    ASSERT_NE(getVersion(&version, &revision), 0);
    EXPECT_EQ(version, 0x00040009u);
    EXPECT_EQ(revision, 904u);
}

TEST_F(DSetupTest, TheVersionIsReadFromTheRegistryText) {
    struct Case {
        const wchar_t* text;
        bool known;
        std::uint32_t version;
        std::uint32_t revision;
    };
    // Worked packing: the first two fields form the version as high and low 16 bits, and the last
    // two form the revision the same way. So 4.08.01.0881 gives 0x00040008 and 0x10371 (1 above,
    // 881 = 0x371 below). A field over 65535, a non-digit, an empty field, or a count other than
    // four makes the call return 0.
    const Case cases[] = {
        {L"4.09.00.0903", true, 0x00040009, 0x387},
        {L"4.10.00.0256", true, 0x0004000A, 0x100},
        {L"4.08.01.0881", true, 0x00040008, 0x10371},
        {L"65535.0.0.65535", true, 0xFFFF0000, 0xFFFF},
        {L"4.09.00", false, 0, 0},
        {L"4.09.00.0904.1", false, 0, 0},
        {L"4.09..0904", false, 0, 0},
        {L"4.09.00.65536", false, 0, 0},
        {L"4.09.00.09x4", false, 0, 0},
        {L"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SetVersion(c.text);
        // Both outputs are seeded with 7 but compared only when the case and the call agree the
        // text is known, so a mismatch reports just the known flag.
        std::uint32_t version = 7;
        std::uint32_t revision = 7;
        const int known = getVersion(&version, &revision);
        EXPECT_EQ(known != 0, c.known) << testing::PrintToString(std::wstring(c.text));
        if (c.known && known != 0) {
            EXPECT_EQ(version, c.version) << testing::PrintToString(std::wstring(c.text));
            EXPECT_EQ(revision, c.revision) << testing::PrintToString(std::wstring(c.text));
        }
    }
}

TEST_F(DSetupTest, WithoutAVersionTextTheVersionCallFails) {
    SetNumber(L"Version", 0x00040009);  // of the wrong type
    std::uint32_t version = 0;
    std::uint32_t revision = 0;
    EXPECT_EQ(getVersion(&version, &revision), 0);

    // With the value deleted outright, not merely of the wrong type, the call must still return 0.
    platform::HKEY key = nullptr;
    ASSERT_EQ(platform::RegOpenKeyExW(platform::HKEY_LOCAL_MACHINE, kRuntimeKey, 0, platform::KEY_ALL_ACCESS, &key), 0);
    ASSERT_EQ(platform::RegDeleteValueW(key, L"Version"), 0);
    platform::RegCloseKey(key);
    EXPECT_EQ(getVersion(&version, &revision), 0);
}

TEST_F(DSetupTest, TheSetupReportsProgressCountsItsRunsAndSucceeds) {
    WriteCabinet();
    EXPECT_EQ(RunSetup(), 0);
    EXPECT_EQ(reasons, (std::vector<std::uint32_t>{1, 18, 18, 18, 18}));
    EXPECT_EQ(Number(L"Setup runs"), 1u);
    EXPECT_EQ(Number(L"Setup flags"), 0x10018u);
    EXPECT_EQ(RunSetup(), 0);
    EXPECT_EQ(Number(L"Setup runs"), 2u);
}

TEST_F(DSetupTest, ATestChoosesTheSetupsResult) {
    WriteCabinet();
    SetNumber(L"Setup result", 1);
    EXPECT_EQ(RunSetup(), 1);
    // The result is stored as a DWORD; -9 goes in as 0xFFFFFFF7 and comes back from the
    // int-returning export as -9.
    SetNumber(L"Setup result", static_cast<DWORD>(-9));
    EXPECT_EQ(RunSetup(), -9);
    EXPECT_EQ(Number(L"Setup runs"), 2u);
}

TEST_F(DSetupTest, ARootFolderWithoutTheCabinetFailsBeforeRunning) {
    EXPECT_EQ(RunSetup(), -2);
    EXPECT_EQ(RunSetup(L"C:\\Elsewhere"), -2);
    EXPECT_TRUE(reasons.empty());
    // nullopt, not 0: a run that fails for a missing cabinet writes no "Setup runs" value at all.
    EXPECT_EQ(Number(L"Setup runs"), std::nullopt);
}

}  // namespace
