// Well-known accounts and their SIDs.

#include "app/accounts.h"

#include "app/advapi.h"
#include "platform/error.h"

namespace app {

namespace {

struct AccountSid {
    platform::SID_IDENTIFIER_AUTHORITY authority;
    platform::BYTE count;
    platform::DWORD sub0;
    platform::DWORD sub1;
};

AccountSid SidOf(WellKnownAccount account) {
    switch (account) {
    case WellKnownAccount::Everyone:
        return {platform::SECURITY_WORLD_SID_AUTHORITY, 1, platform::SECURITY_WORLD_RID, 0};
    case WellKnownAccount::Administrators:
        return {platform::SECURITY_NT_AUTHORITY, 2, platform::SECURITY_BUILTIN_DOMAIN_RID,
                platform::DOMAIN_ALIAS_RID_ADMINS};
    case WellKnownAccount::Users:
        return {platform::SECURITY_NT_AUTHORITY, 2, platform::SECURITY_BUILTIN_DOMAIN_RID,
                platform::DOMAIN_ALIAS_RID_USERS};
    case WellKnownAccount::System:
        return {platform::SECURITY_NT_AUTHORITY, 1, platform::SECURITY_LOCAL_SYSTEM_RID, 0};
    }
    throw SecurityError(platform::E_INVALIDARG);
}

// Frees through advapi32, which made it. A destructor cannot report a
// failure, so a SID that cannot be freed is left.
void Release(platform::PSID sid) noexcept {
    if (sid == nullptr) return;
    try {
        RequireAdvapiFunction<decltype(platform::FreeSid)>("FreeSid")(sid);
    } catch (...) {
    }
}

}  // namespace

SidHolder& SidHolder::operator=(SidHolder&& other) noexcept {
    if (this != &other) {
        Release(sid_);
        sid_ = other.sid_;
        other.sid_ = nullptr;
    }
    return *this;
}

SidHolder::~SidHolder() { Release(sid_); }

SidHolder MakeAccountSid(WellKnownAccount account) {
    const AccountSid definition = SidOf(account);
    auto* allocate = RequireAdvapiFunction<decltype(platform::AllocateAndInitializeSid)>("AllocateAndInitializeSid");
    platform::PSID sid = nullptr;
    if (!allocate(&definition.authority, definition.count, definition.sub0, definition.sub1, 0, 0, 0, 0, 0, 0, &sid)) {
        RaiseLastError();
    }
    return SidHolder(sid);
}

}  // namespace app
