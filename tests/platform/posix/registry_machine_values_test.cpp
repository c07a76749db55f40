// What the machine's registry keeps that the system does not promise: a
// key's values in the order they were created (a value rewritten keeps its
// place), and text stored without its terminator exactly as given.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/registry.h"
#include "tests/platform/registry_fixture.h"

namespace {

using namespace platform;
using testing_support::Code;
using testing_support::RegistryTest;

TEST_F(RegistryTest, ValuesEnumerateInCreationOrder) {
    HKEY key = create(L"Software\\Enum");
    set(key, L"z", REG_DWORD, {1, 0, 0, 0});
    set(key, L"a", REG_BINARY, {7});
    set(key, L"z", REG_DWORD, {3, 0, 0, 0});  // rewriting keeps its place
    std::wstring name;
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(RegEnumValueW(key, 0, name, &type, &data), 0);
    EXPECT_EQ(name, L"z");
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(data, (std::vector<BYTE>{3, 0, 0, 0}));
    ASSERT_EQ(RegEnumValueW(key, 1, name, &type, &data), 0);
    EXPECT_EQ(name, L"a");
    EXPECT_EQ(data, (std::vector<BYTE>{7}));
    EXPECT_EQ(RegEnumValueW(key, 2, name), Code(ERROR_NO_MORE_ITEMS));
}

TEST_F(RegistryTest, TextWithoutItsTerminatorIsKeptAsGiven) {
    HKEY key = create(L"Software\\Values");
    // Zeros follow the counted bytes in memory, where a terminator would be.
    const std::vector<BYTE> buffer{'a', 0, 'b', 0, 'c', 0, 0, 0};
    ASSERT_EQ(RegSetValueExW(key, L"v", REG_SZ, buffer.data(), 6), 0);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(get(key, L"v", type, data), 0);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(data, (std::vector<BYTE>{'a', 0, 'b', 0, 'c', 0}));
}

}  // namespace
