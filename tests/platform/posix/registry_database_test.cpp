// The machine's registry database: made and seeded with a new machine.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "tests/platform/registry_fixture.h"

namespace {

using namespace platform;

using testing_support::RegistryTest;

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
