#include "platform/posix/security_accounts.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

#include "platform/posix/machine.h"
#include "platform/posix/unique_fd.h"
#include "platform/security.h"
#include "platform/text.h"

namespace platform::posix::security {

namespace {

// The machine's own domain identifier, the same on every machine: the
// accounts of one machine never meet those of another.
constexpr DWORD kDomain[] = {3623811015u, 3361044348u, 30300820u};
constexpr DWORD kFirstUserRid = 1001;
constexpr const char* kAccountsFile = "accounts";

Bytes DomainSid(DWORD rid) { return MakeSid(5, {21, kDomain[0], kDomain[1], kDomain[2], rid}); }

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

std::vector<std::string> ReadAccounts(int fd) {
    std::vector<std::string> names;
    std::string text;
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// The other accounts, one name a line in the machine directory; the line
// gives the identifier. Locked while it is read and extended, as several
// processes may name a new account at once.
std::optional<DWORD> OtherAccountRid(std::string_view name, bool add) {
    const auto file = MachineDirectory() / kAccountsFile;
    const UniqueFd fd(::open(file.c_str(), (add ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid() || ::flock(fd.get(), add ? LOCK_EX : LOCK_SH) != 0) return std::nullopt;
    const auto names = ReadAccounts(fd.get());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (Lower(names[i]) == Lower(name)) return static_cast<DWORD>(kFirstUserRid + 1 + i);
    }
    if (!add) return std::nullopt;
    const std::string line = std::string(name) + "\n";
    ::lseek(fd.get(), 0, SEEK_END);
    if (::write(fd.get(), line.data(), line.size()) != static_cast<ssize_t>(line.size())) return std::nullopt;
    return static_cast<DWORD>(kFirstUserRid + 1 + names.size());
}

std::optional<std::string> OtherAccountName(DWORD rid) {
    const UniqueFd fd(::open((MachineDirectory() / kAccountsFile).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid() || ::flock(fd.get(), LOCK_SH) != 0) return std::nullopt;
    const auto names = ReadAccounts(fd.get());
    const std::size_t index = rid - kFirstUserRid - 1;
    if (rid <= kFirstUserRid || index >= names.size()) return std::nullopt;
    return names[index];
}

struct KnownName {
    const char* alias;
    const char* name;
};

constexpr KnownName kKnownNames[] = {
    {"WD", "Everyone"},
    {"CO", "CREATOR OWNER"},
    {"CG", "CREATOR GROUP"},
    {"OW", "OWNER RIGHTS"},
    {"IU", "NT AUTHORITY\\INTERACTIVE"},
    {"SU", "NT AUTHORITY\\SERVICE"},
    {"AU", "NT AUTHORITY\\Authenticated Users"},
    {"SY", "NT AUTHORITY\\SYSTEM"},
    {"LS", "NT AUTHORITY\\LOCAL SERVICE"},
    {"NS", "NT AUTHORITY\\NETWORK SERVICE"},
    {"BA", "BUILTIN\\Administrators"},
    {"BU", "BUILTIN\\Users"},
    {"BG", "BUILTIN\\Guests"},
};

bool Same(std::span<const BYTE> a, const Bytes& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

}  // namespace

Bytes TrustedInstallerSid() {
    return MakeSid(5, {80, 956008885u, 3418522649u, 1831038044u, 1853292631u, 2271478464u});
}

Bytes BatchSid() { return MakeSid(5, {3}); }

Bytes MachineUserSid() { return DomainSid(kFirstUserRid); }

Bytes LocalAccountSid(std::string_view name) {
    const std::string user = GetSetting("user.name").value_or("User");
    if (name.empty() || Lower(name) == Lower(user)) return DomainSid(kFirstUserRid);
    // An account that cannot be recorded gets no identifier of a real one.
    return DomainSid(OtherAccountRid(name, true).value_or(0));
}

std::string AccountName(std::span<const BYTE> sid) {
    const std::string_view alias = AliasOfSid(sid);
    for (const auto& known : kKnownNames) {
        if (alias == known.alias) return known.name;
    }
    if (Same(sid, TrustedInstallerSid())) return "NT SERVICE\\TrustedInstaller";
    if (Same(sid, BatchSid())) return "NT AUTHORITY\\BATCH";
    const Bytes user = DomainSid(kFirstUserRid);
    if (sid.size() == user.size() && std::equal(sid.begin(), sid.end() - 4, user.begin())) {
        const DWORD rid = ReadDword(sid.data() + sid.size() - 4);
        if (rid == kFirstUserRid) return GetSetting("user.name").value_or("User");
        if (auto name = OtherAccountName(rid)) return *name;
    }
    return WideToUtf8(SidToString(sid.data()));
}

}  // namespace platform::posix::security
