// Well-known accounts and their SIDs.

#include "app/accounts.h"

#include "app/advapi.h"
#include "platform/error.h"

namespace app {

namespace {

struct AccountSid {
    platform::SID_IDENTIFIER_AUTHORITY authority;
    platform::BYTE count;
    platform::DWORD sub[6];
};

AccountSid SidOf(WellKnownAccount account) {
    switch (account) {
    case WellKnownAccount::Everyone:
        return {platform::SECURITY_WORLD_SID_AUTHORITY, 1, {platform::SECURITY_WORLD_RID}};
    case WellKnownAccount::Administrators:
        return {platform::SECURITY_NT_AUTHORITY, 2,
                {platform::SECURITY_BUILTIN_DOMAIN_RID, platform::DOMAIN_ALIAS_RID_ADMINS}};
    case WellKnownAccount::Users:
        return {platform::SECURITY_NT_AUTHORITY, 2,
                {platform::SECURITY_BUILTIN_DOMAIN_RID, platform::DOMAIN_ALIAS_RID_USERS}};
    case WellKnownAccount::System:
        return {platform::SECURITY_NT_AUTHORITY, 1, {platform::SECURITY_LOCAL_SYSTEM_RID}};
    case WellKnownAccount::TrustedInstaller:
        // NT SERVICE\TrustedInstaller: the service's SID, derived from its name.
        return {platform::SECURITY_NT_AUTHORITY, 6, {80, 956008885u, 3418522649u, 1831038044u, 1853292631u, 2271478464u}};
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
    const auto& sub = definition.sub;
    if (!allocate(&definition.authority, definition.count, sub[0], sub[1], sub[2], sub[3], sub[4], sub[5], 0, 0, &sid)) {
        RaiseLastError();
    }
    return SidHolder(sid);
}

}  // namespace app
