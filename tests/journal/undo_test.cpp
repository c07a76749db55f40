// The undo steps that a rolled-back run and the uninstaller share: each says
// by its error code what became of it, and never touches more than it names.

#include "journal/undo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/identity.h"
#include "journal/change_journal.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "tests/support/machine_fixture.h"

namespace {

using platform::DWORD;

class UndoTest : public testing_support::MachineTest {
protected:
    // Creates the key together with any missing parents, then closes it at once; the tests need
    // only the key to exist.
    static void CreateKey(platform::HKEY root, const std::wstring& path) {
        platform::HKEY key = nullptr;
        ASSERT_EQ(platform::RegCreateKeyExW(root, path.c_str(), platform::REG_OPTION_NON_VOLATILE,
                                            platform::KEY_ALL_ACCESS, &key, nullptr),
                  platform::ERROR_SUCCESS);
        platform::RegCloseKey(key);
    }

    // Any failure to open the key counts as absent, not only a missing key.
    static bool KeyExists(platform::HKEY root, const std::wstring& path) {
        platform::HKEY key = nullptr;
        if (platform::RegOpenKeyExW(root, path.c_str(), 0, platform::KEY_READ, &key) != platform::ERROR_SUCCESS) {
            return false;
        }
        platform::RegCloseKey(key);
        return true;
    }
};

TEST_F(UndoTest, AReadOnlyFileIsDeletedAndAMissingOneSaysSo) {
    const std::wstring program = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7\\Carpentix.exe";
    writeFile(program, "program");
    // The file is made read-only, so the delete succeeds only if the attribute is cleared first.
    ASSERT_TRUE(platform::SetFileAttributesW(program.c_str(), platform::FILE_ATTRIBUTE_READONLY));

    EXPECT_EQ(journal::DeleteFileClearingReadOnly(program), platform::ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(host(program)));
    // A second call finds nothing and reports that through its error code rather than succeeding.
    EXPECT_EQ(journal::DeleteFileClearingReadOnly(program), platform::ERROR_FILE_NOT_FOUND);
}

TEST_F(UndoTest, AFolderGoesOnlyWhenEmpty) {
    const std::wstring folder = L"C:\\Program Files (x86)\\Quillon";
    // Another product's file below the folder makes it non-empty.
    writeFile(folder + L"\\Other Product\\kept.txt", "another product's file");

    // The removal is refused and nothing below the folder is touched: the folder is not removed
    // with its contents.
    EXPECT_EQ(journal::RemoveFolderIfEmpty(folder), platform::ERROR_DIR_NOT_EMPTY);
    EXPECT_EQ(readFile(folder + L"\\Other Product\\kept.txt"), "another product's file");
    EXPECT_EQ(journal::RemoveFolderIfEmpty(folder + L"\\Missing"), platform::ERROR_FILE_NOT_FOUND);

    // Once the folder has been emptied by hand, the same call removes it.
    ASSERT_TRUE(platform::DeleteFileW((folder + L"\\Other Product\\kept.txt").c_str()));
    ASSERT_TRUE(platform::RemoveDirectoryW((folder + L"\\Other Product").c_str()));
    EXPECT_EQ(journal::RemoveFolderIfEmpty(folder), platform::ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(host(folder)));
}

TEST_F(UndoTest, TheProductKeyGoesWithItsSubkeysAndNothingBesideIt) {
    // The product key path is the uninstall key path plus the product key name. The other key is a
    // sibling under the same parent.
    const std::wstring product = std::wstring(journal::kUninstallKeyPath) + L"\\" + app::ProductKeyName();
    const std::wstring other = std::wstring(journal::kUninstallKeyPath) + L"\\Another Product";
    CreateKey(platform::HKEY_LOCAL_MACHINE, product + L"\\Details");
    CreateKey(platform::HKEY_LOCAL_MACHINE, other);

    // The key is removed together with its Details subkey.
    EXPECT_EQ(journal::DeleteProductKey(), platform::ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(platform::HKEY_LOCAL_MACHINE, product));
    EXPECT_TRUE(KeyExists(platform::HKEY_LOCAL_MACHINE, other));
    // Deleting the key again reports ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(journal::DeleteProductKey(), platform::ERROR_FILE_NOT_FOUND);
}

TEST_F(UndoTest, EachAssociationIsRemovedAndReportedByItself) {
    // The .txt key stands for an association that is not the product's.
    CreateKey(platform::HKEY_CLASSES_ROOT, L".cpx");
    CreateKey(platform::HKEY_CLASSES_ROOT, L".txt");

    // One KeyRemoval comes back for each key, in a fixed order, each with its own error.
    const std::vector<journal::KeyRemoval> removals = journal::RemoveAssociations();

    // Both keys are reported even though one never existed: a missing key does not stop the rest.
    ASSERT_EQ(removals.size(), 2u);
    EXPECT_EQ(removals[0].key, L"HKEY_CLASSES_ROOT\\.cpx");
    EXPECT_EQ(removals[0].error, platform::ERROR_SUCCESS);
    EXPECT_EQ(removals[1].key, L"HKEY_CLASSES_ROOT\\Carpentix.Project");
    EXPECT_EQ(removals[1].error, platform::ERROR_FILE_NOT_FOUND);  // never registered
    EXPECT_FALSE(KeyExists(platform::HKEY_CLASSES_ROOT, L".cpx"));
    EXPECT_TRUE(KeyExists(platform::HKEY_CLASSES_ROOT, L".txt"));
}

}  // namespace
