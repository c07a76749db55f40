// The accounts of the machine: the well-known principals that access lists
// name, and the local user accounts. The machine's own user (setting
// user.name) is the first local account; other standard accounts, for
// places that several users share, are added by name on first use and keep
// their identifier from then on.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/posix/security_internal.h"

namespace platform::posix::security {

// NT SERVICE\TrustedInstaller, owner of the system's own folders.
Bytes TrustedInstallerSid();
// NT AUTHORITY\BATCH, which has no two-letter alias.
Bytes BatchSid();

// The SID of the machine's own user, whatever its name (no setting is read:
// safe while the settings are locked).
Bytes MachineUserSid();

// The SID of a local account: the machine's user when name is empty or is
// user.name, else another standard account (added when new).
Bytes LocalAccountSid(std::string_view name = {});

// The name an account is shown with ("BUILTIN\Administrators", "NT
// AUTHORITY\SYSTEM", the user's own name, ...); the SID's text when unknown.
std::string AccountName(std::span<const BYTE> sid);

}  // namespace platform::posix::security
