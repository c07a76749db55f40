// Switching a privilege through the security functions of advapi32. The
// first adjustment disables the privilege and reports its former state, the
// second writes that state back with the enabled bit as asked, so that the
// privilege's other attribute bits stay as they were.

#include "app/privileges.h"

#include <new>

#include "app/advapi.h"
#include "platform/error.h"
#include "platform/handle.h"
#include "platform/security.h"

namespace app {

namespace {

using platform::DWORD;

// Fails when the call failed or left an error behind: a privilege that the
// token does not hold is "succeeded" with ERROR_NOT_ALL_ASSIGNED.
void Check(bool succeeded) {
    if (!succeeded || platform::GetLastError() != platform::ERROR_SUCCESS) app::RaiseLastError();
}

void Switch(const wchar_t* name, bool enable) {
    auto* openProcessToken = app::RequireAdvapiFunction<decltype(platform::OpenProcessToken)>("OpenProcessToken");
    auto* lookupPrivilegeValue =
        app::RequireAdvapiFunction<decltype(platform::LookupPrivilegeValueW)>("LookupPrivilegeValueW");
    auto* adjustTokenPrivileges =
        app::RequireAdvapiFunction<decltype(platform::AdjustTokenPrivileges)>("AdjustTokenPrivileges");

    platform::HANDLE opened = nullptr;
    if (!openProcessToken(platform::GetCurrentProcess(), platform::TOKEN_ADJUST_PRIVILEGES | platform::TOKEN_QUERY,
                          &opened)) {
        app::RaiseLastError();
    }
    const platform::UniqueHandle token(opened);

    platform::LUID luid{};
    if (!lookupPrivilegeValue(nullptr, name, &luid)) app::RaiseLastError();

    platform::TOKEN_PRIVILEGES wanted{};
    wanted.PrivilegeCount = 1;
    wanted.Privileges[0].Luid = luid;
    wanted.Privileges[0].Attributes = 0;
    platform::TOKEN_PRIVILEGES previous{};
    DWORD previousLength = 0;
    Check(adjustTokenPrivileges(token.get(), false, &wanted, sizeof previous, &previous, &previousLength));

    previous.PrivilegeCount = 1;
    previous.Privileges[0].Luid = luid;
    if (enable) {
        previous.Privileges[0].Attributes |= platform::SE_PRIVILEGE_ENABLED;
    } else {
        previous.Privileges[0].Attributes &= ~platform::SE_PRIVILEGE_ENABLED;
    }
    Check(adjustTokenPrivileges(token.get(), false, &previous, 0, nullptr, nullptr));
}

}  // namespace

bool SetPrivilege(const wchar_t* name, bool enable) {
    return app::SucceedsWithoutSecurityError([&] { Switch(name, enable); });
}

}  // namespace app
