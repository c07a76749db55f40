// Whose rights a process has: the elevated administrator, as the installer
// runs, or a standard user. The token comes from INSTALLER_TOKEN when the
// process starts ("user" the machine's user unelevated, "user:NAME" another
// standard account; unset or "admin" the administrator) and passes to every
// child the layer starts, whatever environment the child is given: the
// variable can only lower rights, never raise them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/security_internal.h"

namespace platform::posix::security {

struct AccessToken {
    Bytes user;                   // the account's SID
    std::vector<Bytes> groups;    // enabled groups
    std::vector<Bytes> denyOnly;  // groups that count for deny entries only
    Bytes owner;                  // owner of what the token creates

    // The SID is the user's or one of the enabled groups.
    bool Has(std::span<const BYTE> sid) const;
    bool HasForDeny(std::span<const BYTE> sid) const;
};

// The elevated administrator: the machine's user with Administrators
// enabled; what it creates belongs to Administrators.
AccessToken AdministratorToken();
// The same account's unelevated token (account empty), or another standard
// account: Users, Authenticated Users, INTERACTIVE and Everyone, with
// Administrators for deny only.
AccessToken StandardUserToken(std::string_view account = {});

// This process's token.
AccessToken ProcessAccessToken();
// The owner of what this process creates (without building the whole token:
// every file the installer makes asks).
Bytes ProcessOwnerSid();
// True when this process runs as a standard user, whose calls the layer checks.
bool RunsAsStandardUser();
// From now on this process runs as the standard user (account empty: the
// machine's own); an administrator may lower itself, nobody may rise.
void LowerToStandardUser(std::string_view account = {});

// The value of INSTALLER_TOKEN a child of this process receives; empty for
// the administrator, whose children take what their environment says.
std::string TokenForChild();

}  // namespace platform::posix::security
