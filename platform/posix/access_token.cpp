#include "platform/posix/access_token.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/posix/security_accounts.h"

namespace platform::posix::security {

namespace {

constexpr std::string_view kUserValue = "user";

// What INSTALLER_TOKEN says: nullopt for the administrator, else the account
// (empty for the machine's own user). A value we do not know lowers rights:
// a typo must never leave a process more powerful than it was meant to be.
std::optional<std::string> AccountFromVariable(const char* value) {
    if (value == nullptr || *value == '\0') return std::nullopt;
    const std::string_view text(value);
    if (text == "admin") return std::nullopt;
    if (text.substr(0, kUserValue.size() + 1) == "user:") return std::string(text.substr(kUserValue.size() + 1));
    return std::string();
}

struct ProcessState {
    std::mutex mutex;
    std::optional<std::string> account;  // nullopt: the administrator
};

// Read when the program starts, before any test or caller could change the
// environment meant for a child.
ProcessState& State() {
    static ProcessState state{{}, AccountFromVariable(std::getenv("INSTALLER_TOKEN"))};
    return state;
}
[[maybe_unused]] const bool kReadAtStart = (State(), true);

// The standard account the process runs as; nullopt for the administrator.
std::optional<std::string> ProcessAccount() {
    auto& state = State();
    std::lock_guard guard(state.mutex);
    return state.account;
}

bool Contains(const std::vector<Bytes>& sids, std::span<const BYTE> sid) {
    return std::any_of(sids.begin(), sids.end(),
                       [&](const Bytes& s) { return std::equal(s.begin(), s.end(), sid.begin(), sid.end()); });
}

std::vector<Bytes> EveryonesGroups() {
    return {SidOfAlias("WD"), SidOfAlias("BU"), SidOfAlias("IU"), SidOfAlias("AU"), MakeSid(2, {0})};
}

}  // namespace

bool AccessToken::Has(std::span<const BYTE> sid) const {
    return std::equal(user.begin(), user.end(), sid.begin(), sid.end()) || Contains(groups, sid);
}

bool AccessToken::HasForDeny(std::span<const BYTE> sid) const { return Has(sid) || Contains(denyOnly, sid); }

AccessToken AdministratorToken() {
    AccessToken token;
    token.user = LocalAccountSid();
    token.groups = EveryonesGroups();
    token.groups.push_back(SidOfAlias("BA"));
    token.owner = SidOfAlias("BA");
    return token;
}

AccessToken StandardUserToken(std::string_view account) {
    AccessToken token;
    token.user = LocalAccountSid(account);
    token.groups = EveryonesGroups();
    token.denyOnly = {SidOfAlias("BA")};
    token.owner = token.user;
    return token;
}

AccessToken ProcessAccessToken() {
    const auto account = ProcessAccount();
    return account ? StandardUserToken(*account) : AdministratorToken();
}

Bytes ProcessOwnerSid() {
    const auto account = ProcessAccount();
    return account ? LocalAccountSid(*account) : SidOfAlias("BA");
}

bool RunsAsStandardUser() { return ProcessAccount().has_value(); }

void LowerToStandardUser(std::string_view account) {
    auto& state = State();
    std::lock_guard guard(state.mutex);
    if (!state.account) state.account = std::string(account);
}

std::string TokenForChild() {
    auto& state = State();
    std::lock_guard guard(state.mutex);
    if (!state.account) return {};
    return state.account->empty() ? std::string(kUserValue) : std::string(kUserValue) + ":" + *state.account;
}

}  // namespace platform::posix::security
