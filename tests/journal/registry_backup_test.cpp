// The product's uninstall key: saved before the run writes it, put back
// exactly (or removed when the run created it) by a rollback.

#include "journal/change_journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/identity.h"
#include "app/privileges.h"
#include "platform/error.h"
#include "platform/faults.h"
#include "platform/registry.h"
#include "platform/security.h"
#include "platform/text.h"
#include "tests/support/dacl_text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/machine_snapshot.h"
#include "tests/support/wine.h"

namespace {

using journal::CChangeJournal;
using platform::HKEY;

class RegistryBackupTest : public testing_support::MachineTest {
protected:
    static std::wstring ProductKey() { return std::wstring(journal::kUninstallKeyPath) + L"\\" + app::ProductKeyName(); }

    static void SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
        const auto bytes = platform::WideToUtf16LeBytes(text, true);
        ASSERT_EQ(platform::RegSetValueExW(key, name, platform::REG_SZ, reinterpret_cast<const platform::BYTE*>(bytes.data()),
                                           static_cast<platform::DWORD>(bytes.size())),
                  platform::ERROR_SUCCESS);
    }

    // The way the registration step opens the key: created or opened, and
    // recorded with its handle only when it existed.
    HKEY OpenAndRecord() {
        HKEY key = nullptr;
        platform::DWORD disposition = 0;
        EXPECT_EQ(platform::RegCreateKeyExW(platform::HKEY_LOCAL_MACHINE, ProductKey().c_str(), 0,
                                            platform::KEY_ALL_ACCESS, &key, &disposition),
                  platform::ERROR_SUCCESS);
        journal.RecordRegistryKey(disposition == platform::REG_OPENED_EXISTING_KEY ? key : nullptr);
        return key;
    }

    // This run's values, over whatever the key held.
    static void WriteRunValues(HKEY key) {
        SetText(key, L"DisplayName", L"Carpentix 7.10p");
        SetText(key, L"DisplayVersion", L"7.10p");
        SetText(key, L"QuLanguage", L"1");
        HKEY sub = nullptr;
        ASSERT_EQ(platform::RegCreateKeyExW(key, L"Run\\Details", 0, platform::KEY_ALL_ACCESS, &sub, nullptr),
                  platform::ERROR_SUCCESS);
        SetText(sub, L"Note", L"added by this run");
        platform::RegCloseKey(sub);
    }

    // An earlier installation's key with a subkey of its own.
    static void MakeEarlierKey() {
        HKEY key = nullptr;
        ASSERT_EQ(platform::RegCreateKeyExW(platform::HKEY_LOCAL_MACHINE, ProductKey().c_str(), 0,
                                            platform::KEY_ALL_ACCESS, &key, nullptr),
                  platform::ERROR_SUCCESS);
        SetText(key, L"DisplayName", L"Carpentix 7.10n");
        SetText(key, L"DisplayVersion", L"7.10n");
        HKEY sub = nullptr;
        ASSERT_EQ(platform::RegCreateKeyExW(key, L"Earlier", 0, platform::KEY_ALL_ACCESS, &sub, nullptr),
                  platform::ERROR_SUCCESS);
        SetText(sub, L"Kept", L"yes");
        platform::RegCloseKey(sub);
        platform::RegCloseKey(key);
    }

    static bool KeyExists() {
        HKEY key = nullptr;
        if (platform::RegOpenKeyExW(platform::HKEY_LOCAL_MACHINE, ProductKey().c_str(), 0, platform::KEY_READ, &key) !=
            platform::ERROR_SUCCESS)
            return false;
        platform::RegCloseKey(key);
        return true;
    }

    CChangeJournal journal;
};

TEST_F(RegistryBackupTest, FirstInstallationRollbackDeletesTheKeyWithEverythingBelowIt) {
    const auto before = testing_support::TakeSnapshot();
    HKEY key = OpenAndRecord();
    const journal::ChangeEntry& entry = journal.entries().back();
    EXPECT_EQ(entry.kind, journal::UninstallKey);
    EXPECT_EQ(entry.value, -1);
    EXPECT_TRUE(entry.backupPath.empty());
    EXPECT_FALSE(entry.unsavedOriginal);
    WriteRunValues(key);
    platform::RegCloseKey(key);
    journal.Commit(true);

    journal.Rollback();
    EXPECT_FALSE(KeyExists());
    EXPECT_EQ(testing_support::Difference(before, testing_support::TakeSnapshot()), "");
}

TEST_F(RegistryBackupTest, UpdateRollbackRestoresExactlyTheEarlierKey) {
    SKIP_UNDER_WINE("RegRestoreKeyW is a stub that returns success without restoring, and a file's DACL is made "
                    "from its Unix permission bits");
    MakeEarlierKey();
    const auto before = testing_support::TakeSnapshot();
    HKEY key = OpenAndRecord();
    const std::wstring hive = journal.entries().back().backupPath;
    ASSERT_FALSE(hive.empty());
    EXPECT_FALSE(journal.entries().back().unsavedOriginal);
    EXPECT_NE(platform::GetFileAttributesW(hive.c_str()), platform::INVALID_FILE_ATTRIBUTES);
    // Closed to the user, whose temporary folder holds it.
    EXPECT_EQ(testing_support::DaclText(hive), "D:P(A;;FA;;;SY)(A;;FA;;;BA)");
    // The privilege is switched on only around the save.
    EXPECT_FALSE(platform::IsPrivilegeEnabled(L"SeBackupPrivilege"));
    WriteRunValues(key);
    platform::RegCloseKey(key);
    journal.Commit(true);

    journal.Rollback();
    EXPECT_FALSE(platform::IsPrivilegeEnabled(L"SeRestorePrivilege"));
    // Earlier values back, added values and subkeys gone, no hive file left.
    EXPECT_EQ(testing_support::Difference(before, testing_support::TakeSnapshot()), "");
}

struct UnsavedCase {
    const char* name;
    platform::faults::Operation operation;
};

class UnsavedKeyTest : public RegistryBackupTest, public testing::WithParamInterface<UnsavedCase> {};

// An earlier key that could not be saved is kept by a rollback rather than
// deleted: the earlier installation stays registered.
TEST_P(UnsavedKeyTest, RollbackKeepsTheEarlierKey) {
    MakeEarlierKey();
    platform::faults::Add({GetParam().operation, 1, platform::ERROR_ACCESS_DENIED, L""});
    HKEY key = OpenAndRecord();
    EXPECT_TRUE(journal.entries().back().backupPath.empty());
    EXPECT_TRUE(journal.entries().back().unsavedOriginal);
    platform::faults::Clear();
    // Nothing of a failed save is left in the temporary folder.
    const auto recorded = testing_support::TakeSnapshot();
    SetText(key, L"DisplayVersion", L"7.10p");
    platform::RegCloseKey(key);
    journal.Commit(true);

    journal.Rollback();
    ASSERT_TRUE(KeyExists());
    HKEY earlier = nullptr;
    ASSERT_EQ(platform::RegOpenKeyExW(platform::HKEY_LOCAL_MACHINE, (ProductKey() + L"\\Earlier").c_str(), 0,
                                      platform::KEY_READ, &earlier),
              platform::ERROR_SUCCESS);
    platform::RegCloseKey(earlier);
    auto after = testing_support::TakeSnapshot();
    EXPECT_EQ(after.files, recorded.files);
}

INSTANTIATE_TEST_SUITE_P(
    KeyNotSaved, UnsavedKeyTest,
    testing::Values(UnsavedCase{"save_refused", platform::faults::Operation::RegistrySave},
                    UnsavedCase{"no_backup_name", platform::faults::Operation::TempFileName}),
    [](const auto& test) { return std::string(test.param.name); });

enum class HiveSwap { ReplacedByAForeignHive, Removed };

struct HiveSwapCase {
    const char* name;
    HiveSwap swap;
};

class SwappedHiveTest : public RegistryBackupTest, public testing::WithParamInterface<HiveSwapCase> {
protected:
    // A hive of the user's making, in the temporary folder beside the
    // journal's: the product key as this run wrote it, with its uninstall
    // command pointing elsewhere.
    static void SaveForeignHive(HKEY key, const std::wstring& file) {
        SetText(key, L"UninstallString", L"C:\\Users\\Public\\not the uninstaller.exe");
        ASSERT_TRUE(app::SetPrivilege(L"SeBackupPrivilege", true));
        ASSERT_EQ(platform::RegSaveKeyW(key, file.c_str()), platform::ERROR_SUCCESS);
        app::SetPrivilege(L"SeBackupPrivilege", false);
        ASSERT_EQ(platform::RegDeleteValueW(key, L"UninstallString"), platform::ERROR_SUCCESS);
    }

    static testing_support::MachineSnapshot Registry() {
        testing_support::MachineSnapshot snapshot = testing_support::TakeSnapshot();
        snapshot.files.clear();
        return snapshot;
    }
};

// Neither the foreign values nor the earlier key's deletion: the key stays
// as the run left it, and the file at the hive's name is not the journal's
// to read or delete.
TEST_P(SwappedHiveTest, KeyStaysAsTheRunLeftIt) {
    MakeEarlierKey();
    HKEY key = OpenAndRecord();
    const std::wstring hive = journal.entries().back().backupPath;
    ASSERT_FALSE(hive.empty());
    WriteRunValues(key);
    const std::wstring foreign = hive + L".foreign";
    SaveForeignHive(key, foreign);
    platform::RegCloseKey(key);
    journal.Commit(true);
    const auto leftByTheRun = Registry();

    ASSERT_TRUE(platform::MoveFileW(hive.c_str(), (hive + L".kept").c_str()));
    if (GetParam().swap == HiveSwap::ReplacedByAForeignHive) {
        ASSERT_TRUE(platform::MoveFileW(foreign.c_str(), hive.c_str()));
    }
    journal.Rollback();

    EXPECT_EQ(testing_support::Difference(leftByTheRun, Registry()), "");
    EXPECT_EQ(std::filesystem::exists(host(hive)), GetParam().swap == HiveSwap::ReplacedByAForeignHive);
    EXPECT_TRUE(std::filesystem::exists(host(hive + L".kept")));
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, SwappedHiveTest,
    testing::Values(HiveSwapCase{"replaced_by_a_foreign_hive", HiveSwap::ReplacedByAForeignHive},
                    HiveSwapCase{"removed", HiveSwap::Removed}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
