// Switching a privilege of the process token: the asked state is reached
// whatever the state before, the other attribute bits stay, and a privilege
// the token lacks is a failure.

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/privileges.h"
#include "platform/error.h"
#include "platform/security.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace platform;

class SetPrivilegeTest : public testing_support::MachineTest {
protected:
    // The token's attributes of a privilege; nullopt when it is not held.
    static std::optional<DWORD> AttributesOf(const wchar_t* name) {
        HANDLE token = nullptr;
        EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
        std::vector<BYTE> buffer(1024);
        DWORD length = 0;
        EXPECT_TRUE(GetTokenInformation(token, TokenPrivileges, buffer.data(), 1024, &length));
        CloseHandle(token);
        LUID luid{};
        EXPECT_TRUE(LookupPrivilegeValueW(nullptr, name, &luid));
        DWORD count = 0;
        std::memcpy(&count, buffer.data(), sizeof count);
        for (DWORD i = 0; i < count; ++i) {
            LUID_AND_ATTRIBUTES entry{};
            std::memcpy(&entry, buffer.data() + 4 + sizeof entry * i, sizeof entry);
            if (entry.Luid.LowPart == luid.LowPart && entry.Luid.HighPart == luid.HighPart) return entry.Attributes;
        }
        return std::nullopt;
    }
};

TEST_F(SetPrivilegeTest, EnableThenDisableLeavesItDisabledWithItsOtherBitsKept) {
    struct Case {
        const wchar_t* name;
        bool enabledBefore;
        DWORD otherBits;  // what the token keeps besides the enabled bit
    };
    const std::vector<Case> cases{
        {L"SeBackupPrivilege", false, 0},
        {L"SeRestorePrivilege", true, 0},
        {L"SeChangeNotifyPrivilege", true, SE_PRIVILEGE_ENABLED_BY_DEFAULT},
    };
    for (const auto& c : cases) {
        const std::string name(c.name, c.name + std::wcslen(c.name));
        if (c.enabledBefore) {
            ASSERT_TRUE(app::SetPrivilege(c.name, true)) << name;
        }

        ASSERT_TRUE(app::SetPrivilege(c.name, true)) << name;
        EXPECT_EQ(AttributesOf(c.name), c.otherBits | SE_PRIVILEGE_ENABLED) << name;
        EXPECT_TRUE(IsPrivilegeEnabled(c.name)) << name;

        ASSERT_TRUE(app::SetPrivilege(c.name, false)) << name;
        EXPECT_EQ(AttributesOf(c.name), c.otherBits) << name;
        EXPECT_FALSE(IsPrivilegeEnabled(c.name)) << name;

        // Disabling what is already disabled succeeds too.
        EXPECT_TRUE(app::SetPrivilege(c.name, false)) << name;
        EXPECT_EQ(AttributesOf(c.name), c.otherBits) << name;
    }
}

TEST_F(SetPrivilegeTest, APrivilegeTheTokenLacksOrThatDoesNotExistFails) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    ASSERT_TRUE(testing_support::MachineTest::setSetting("token.privileges", "SeShutdownPrivilege"));
    EXPECT_FALSE(app::SetPrivilege(L"SeBackupPrivilege", true));
    EXPECT_FALSE(IsPrivilegeEnabled(L"SeBackupPrivilege"));
    EXPECT_FALSE(app::SetPrivilege(L"SeBackupPrivilege", false));
    EXPECT_FALSE(app::SetPrivilege(L"SeNoSuchPrivilege", true));

    EXPECT_TRUE(app::SetPrivilege(L"SeShutdownPrivilege", true));
    EXPECT_TRUE(IsPrivilegeEnabled(L"SeShutdownPrivilege"));
}

}  // namespace
