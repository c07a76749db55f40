// Well-known accounts and their security identifiers, built through the
// security functions of advapi32 resolved at run time (see app/advapi.h).
#pragma once

#include <memory>

#include "platform/security.h"

namespace app {

enum class WellKnownAccount {
    Everyone = 0,        // S-1-1-0
    Administrators = 1,  // S-1-5-32-544
    Users = 2,           // S-1-5-32-545
    System = 3,          // S-1-5-18, the operating system itself
    TrustedInstaller = 4,  // S-1-5-80-956008885-..., owner of the system's own files
};

// Owns a SID made by AllocateAndInitializeSid and frees it with FreeSid.
class SidHolder {
public:
    explicit SidHolder(platform::PSID sid = nullptr) : sid_(sid) {}
    SidHolder(const SidHolder&) = delete;
    SidHolder& operator=(const SidHolder&) = delete;
    SidHolder(SidHolder&& other) noexcept : sid_(other.sid_) { other.sid_ = nullptr; }
    SidHolder& operator=(SidHolder&& other) noexcept;
    ~SidHolder();
    platform::PSID get() const { return sid_; }

private:
    platform::PSID sid_;
};

// The SID of a well-known account. Failure raises SecurityError
// (app/advapi.h) with its error code.
SidHolder MakeAccountSid(WellKnownAccount account);

}  // namespace app
