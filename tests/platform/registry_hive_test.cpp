// Saving keys to hive files and restoring them: exact round trips, refusing
// to overwrite, and foreign files that must leave the key as it was. The
// file format is each system's own: hives damaged in the machine's format
// are tried with the machine.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/registry.h"
#include "platform/security.h"
#include "platform/text.h"
#include "tests/platform/registry_fixture.h"
#include "tests/platform/switch_privilege.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wine.h"

namespace {

using namespace platform;
using testing_support::DumpKey;
using testing_support::MachineTest;
using testing_support::SwitchPrivilege;

constexpr LONG Code(DWORD error) { return static_cast<LONG>(error); }
constexpr const wchar_t* kHive = L"C:\\Users\\Public\\backup.hive";
constexpr const char* kRestoreIsAStub = "RegRestoreKeyW is a stub that returns success without restoring";

std::vector<BYTE> Bytes(std::string_view text) { return std::vector<BYTE>(text.begin(), text.end()); }

class RegistryHiveTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        backupWasEnabled_ = IsPrivilegeEnabled(L"SeBackupPrivilege");
        restoreWasEnabled_ = IsPrivilegeEnabled(L"SeRestorePrivilege");
        ASSERT_TRUE(SwitchPrivilege(L"SeBackupPrivilege", true));
        ASSERT_TRUE(SwitchPrivilege(L"SeRestorePrivilege", true));
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Quillon\\Product", 0, KEY_ALL_ACCESS, &key_, nullptr),
                  0);
        set(key_, L"DisplayVersion", REG_SZ, {'7', 0, '.', 0, '9', 0, 0, 0});
        set(key_, L"", REG_SZ, {'d', 0, 0, 0});
        set(key_, L"Odd", REG_BINARY, {1, 2, 3});
        set(key_, L"Zeros", REG_BINARY, {0, 0, 0, 0, 0});
        set(key_, L"Unterminated", REG_EXPAND_SZ, {'%', 0, 'X', 0});
        set(key_, L"Empty", REG_NONE, {});
        set(key_, L"Multi", REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0});
        set(key_, L"Number", REG_DWORD, {0xEF, 0xBE, 0xAD, 0xDE});
        set(key_, L"Big", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8});
        set(key_, L"Strange", 0xABCDEF, {9});
        HKEY child = nullptr;
        ASSERT_EQ(RegCreateKeyExW(key_, L"MixedCase\\Deeper Level", 0, KEY_ALL_ACCESS, &child, nullptr), 0);
        set(child, L"Ünïcode", REG_SZ, {0x3A, 0x26, 0, 0});
        RegCloseKey(child);
        ASSERT_EQ(RegCreateKeyExW(key_, L"empty", 0, KEY_ALL_ACCESS, &child, nullptr), 0);
        RegCloseKey(child);
    }

    // The process's token is shared by all tests where it is the real
    // system's: the privileges are left as they were found.
    void TearDown() override {
        RegCloseKey(key_);
        SwitchPrivilege(L"SeBackupPrivilege", backupWasEnabled_);
        SwitchPrivilege(L"SeRestorePrivilege", restoreWasEnabled_);
        MachineTest::TearDown();
    }

    static void set(HKEY key, const wchar_t* name, DWORD type, std::vector<BYTE> data) {
        ASSERT_EQ(RegSetValueExW(key, name, type, data.data(), static_cast<DWORD>(data.size())), 0);
    }

    // Changes the key in every way a restore must undo.
    void disturb() {
        set(key_, L"DisplayVersion", REG_SZ, {'8', 0, 0, 0});
        set(key_, L"AddedLater", REG_DWORD, {1, 0, 0, 0});
        ASSERT_EQ(RegDeleteValueW(key_, L"Odd"), 0);
        ASSERT_EQ(RegDeleteTreeW(key_, L"MixedCase"), 0);
        HKEY added = nullptr;
        ASSERT_EQ(RegCreateKeyExW(key_, L"Added\\Below", 0, KEY_ALL_ACCESS, &added, nullptr), 0);
        RegCloseKey(added);
    }

    std::vector<BYTE> hiveBytes() const {
        const std::string text = readFile(kHive);
        return std::vector<BYTE>(text.begin(), text.end());
    }

    HKEY key_ = nullptr;

private:
    bool backupWasEnabled_ = false;
    bool restoreWasEnabled_ = false;
};

TEST_F(RegistryHiveTest, SaveAndRestoreRoundTripEveryValueAndSubkeyExactly) {
    const std::string before = DumpKey(key_);
    ASSERT_EQ(RegSaveKeyW(key_, kHive), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(host(kHive)));
    disturb();
    ASSERT_NE(DumpKey(key_), before);

    SKIP_UNDER_WINE(kRestoreIsAStub);
    ASSERT_EQ(RegRestoreKeyW(key_, kHive, 0), 0);
    EXPECT_EQ(DumpKey(key_), before);
    // The handle used for the restore still names the key.
    DWORD values = 0;
    EXPECT_EQ(RegQueryInfoKeyW(key_, nullptr, &values), 0);
    EXPECT_EQ(values, 10u);
}

TEST_F(RegistryHiveTest, RestoreIntoAnotherKeyKeepsThatKeysName) {
    ASSERT_EQ(RegSaveKeyW(key_, kHive), 0);
    HKEY other = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Copy", 0, KEY_ALL_ACCESS, &other, nullptr), 0);
    SKIP_UNDER_WINE(kRestoreIsAStub);
    ASSERT_EQ(RegRestoreKeyW(other, kHive, REG_FORCE_RESTORE), 0);
    EXPECT_EQ(DumpKey(other), DumpKey(key_));
    HKEY check = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Copy\\MixedCase", 0, KEY_READ, &check), 0);
    RegCloseKey(check);
    RegCloseKey(other);
}

TEST_F(RegistryHiveTest, SaveRefusesAnExistingFileAndLeavesItAlone) {
    SKIP_UNDER_WINE("RegSaveKeyW replaces an existing file");
    writeFile(kHive, "precious");
    EXPECT_EQ(RegSaveKeyW(key_, kHive), Code(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(readFile(kHive), "precious");
}

// Whether a failed save leaves a file is the system's affair (a save that
// fails partway leaves a damaged one, says RegSaveKeyW's page); the machine
// leaves none, which is checked with the machine.
TEST_F(RegistryHiveTest, SaveOfADeletedKeyFails) {
    ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Quillon"), 0);
    EXPECT_EQ(RegSaveKeyW(key_, kHive), Code(ERROR_KEY_DELETED));
}

TEST_F(RegistryHiveTest, MissingFilesAndFoldersAreReported) {
    EXPECT_EQ(RegSaveKeyW(key_, L"C:\\No Such Folder\\x.hive"), Code(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(RegRestoreKeyW(key_, kHive, 0x1), Code(ERROR_INVALID_PARAMETER));
    SKIP_UNDER_WINE(kRestoreIsAStub);
    EXPECT_EQ(RegRestoreKeyW(key_, kHive, 0), Code(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegRestoreKeyW(key_, L"C:\\No Such Folder\\x.hive", 0), Code(ERROR_PATH_NOT_FOUND));
}

struct BadHive {
    const char* what;
    LONG expected;
    std::vector<BYTE> (*make)(std::vector<BYTE> good);
};

class RegistryBadHiveTest : public RegistryHiveTest, public ::testing::WithParamInterface<BadHive> {};

TEST_P(RegistryBadHiveTest, IsRefusedAndLeavesTheKeyUnchanged) {
    const BadHive& c = GetParam();
    ASSERT_EQ(RegSaveKeyW(key_, kHive), 0);
    const std::vector<BYTE> bad = c.make(hiveBytes());
    std::filesystem::remove(host(kHive));
    writeFile(kHive, std::string(bad.begin(), bad.end()));
    disturb();
    const std::string before = DumpKey(key_);

    SKIP_UNDER_WINE(kRestoreIsAStub);
    EXPECT_EQ(RegRestoreKeyW(key_, kHive, 0), c.expected);
    EXPECT_EQ(DumpKey(key_), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RegistryBadHiveTest,
    ::testing::Values(
        BadHive{"empty", Code(ERROR_NOT_REGISTRY_FILE), [](std::vector<BYTE>) { return std::vector<BYTE>{}; }},
        BadHive{"text", Code(ERROR_NOT_REGISTRY_FILE),
                [](std::vector<BYTE>) { return Bytes("Windows Registry Editor Version 5.00\r\n"); }}),
    [](const auto& param) { return std::string(param.param.what); });

TEST_F(RegistryHiveTest, EachOperationNeedsItsOwnPrivilegeEnabled) {
    ASSERT_TRUE(SwitchPrivilege(L"SeBackupPrivilege", false));
    EXPECT_EQ(RegSaveKeyW(key_, kHive), Code(ERROR_PRIVILEGE_NOT_HELD));
    EXPECT_FALSE(std::filesystem::exists(host(kHive)));
    ASSERT_TRUE(SwitchPrivilege(L"SeBackupPrivilege", true));
    ASSERT_EQ(RegSaveKeyW(key_, kHive), 0);

    disturb();
    const std::string before = DumpKey(key_);
    ASSERT_TRUE(SwitchPrivilege(L"SeRestorePrivilege", false));
    EXPECT_EQ(RegRestoreKeyW(key_, kHive, 0), Code(ERROR_PRIVILEGE_NOT_HELD));
    EXPECT_EQ(DumpKey(key_), before);
}

TEST_F(RegistryHiveTest, InjectedFailuresAreReturnedWithoutEffect) {
    faults::Add({faults::Operation::RegistrySave, 1, ERROR_ACCESS_DENIED, L"HKEY_LOCAL_MACHINE\\Software\\Quillon"});
    EXPECT_EQ(RegSaveKeyW(key_, kHive), Code(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(std::filesystem::exists(host(kHive)));

    ASSERT_EQ(RegSaveKeyW(key_, kHive), 0);
    disturb();
    const std::string before = DumpKey(key_);
    faults::Add({faults::Operation::RegistryRestore, 1, ERROR_ACCESS_DENIED, L"HKEY_LOCAL_MACHINE\\Software\\Quillon"});
    EXPECT_EQ(RegRestoreKeyW(key_, kHive, 0), Code(ERROR_ACCESS_DENIED));
    EXPECT_EQ(DumpKey(key_), before);
}

}  // namespace
