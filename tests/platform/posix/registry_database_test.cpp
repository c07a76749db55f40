// The machine's registry database: made and seeded with a new machine.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace platform;

class RegistryTest : public testing_support::MachineTest {
protected:
    void TearDown() override {
        for (HKEY key : open_) RegCloseKey(key);
        MachineTest::TearDown();
    }

    LONG open(const std::wstring& path, HKEY* key, HKEY root = HKEY_LOCAL_MACHINE) {
        const LONG error = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key);
        if (error == 0) open_.push_back(*key);
        return error;
    }

    bool exists(const std::wstring& path, HKEY root = HKEY_LOCAL_MACHINE) {
        HKEY key = nullptr;
        return open(path, &key, root) == 0;
    }

    static std::vector<std::wstring> subkeys(HKEY key) {
        std::vector<std::wstring> names;
        std::wstring name;
        for (DWORD i = 0; RegEnumKeyExW(key, i, name) == 0; ++i) names.push_back(name);
        return names;
    }

private:
    std::vector<HKEY> open_;
};

TEST_F(RegistryTest, NewMachineHasTheSeedKeysInItsDatabase) {
    EXPECT_TRUE(exists(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
    EXPECT_TRUE(exists(L"Software\\Classes"));
    EXPECT_TRUE(exists(L"Software", HKEY_CURRENT_USER));
    EXPECT_TRUE(exists(L"", HKEY_CLASSES_ROOT));
    EXPECT_TRUE(std::filesystem::is_regular_file(machineDirectory() / "registry.sqlite"));
    // Seeding happens once: every level exists a single time.
    HKEY software = nullptr;
    ASSERT_EQ(open(L"Software", &software), 0);
    EXPECT_EQ(subkeys(software), (std::vector<std::wstring>{L"Classes", L"Microsoft"}));
}

}  // namespace
