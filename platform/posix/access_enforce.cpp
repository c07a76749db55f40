#include "platform/posix/access_enforce.h"

#include "platform/error.h"
#include "platform/file.h"
#include "platform/posix/access_check.h"
#include "platform/posix/registry_store.h"
#include "platform/text.h"

namespace platform::posix::files {

namespace {

using security::AccessOf;
using security::ProcessAccessToken;
using security::RunsAsStandardUser;

bool Denied() { return Fail(ERROR_ACCESS_DENIED); }

security::EntryAccess UsersAccess(const fs::path& host) { return AccessOf(host, ProcessAccessToken()); }

}  // namespace

bool MayOpen(const Target& target, DWORD access) {
    if (!RunsAsStandardUser() || target.place.door) return true;
    const DWORD desired = security::MapGenericFileRights(access);
    const auto rights = UsersAccess(target.host);
    if (!rights.exists) return true;  // the call itself reports a missing entry
    DWORD held = rights.own;
    if (rights.MayDelete()) held |= DELETE;
    return (held & desired) == desired || Denied();
}

bool MayCreateIn(const Target& target, bool directory) {
    if (!RunsAsStandardUser() || target.place.door) return true;
    const auto folder = UsersAccess(target.host.parent_path());
    const DWORD needed = directory ? security::kFileAppendData : security::kFileWriteData;
    return !folder.exists || (folder.own & needed) != 0 || Denied();
}

bool MayDelete(const Target& target) {
    if (!RunsAsStandardUser() || target.place.door) return true;
    const auto rights = UsersAccess(target.host);
    return !rights.exists || rights.MayDelete() || Denied();
}

bool MayExecute(const fs::path& host) {
    if (!RunsAsStandardUser()) return true;
    const auto rights = UsersAccess(host);
    return !rights.exists || (rights.own & security::kFileExecute) != 0 || Denied();
}

}  // namespace platform::posix::files

namespace platform::posix::registry {

LONG MayChangeKey(std::wstring_view keyName) {
    if (!security::RunsAsStandardUser()) return Code(ERROR_SUCCESS);
    for (const std::wstring_view root : {std::wstring_view(L"HKEY_LOCAL_MACHINE"), std::wstring_view(L"HKEY_CLASSES_ROOT"),
                                         std::wstring_view(L"HKEY_USERS")}) {
        const bool below = keyName.size() >= root.size() && EqualsIgnoreCase(keyName.substr(0, root.size()), root) &&
                           (keyName.size() == root.size() || keyName[root.size()] == L'\\');
        if (below) return Code(ERROR_ACCESS_DENIED);
    }
    return Code(ERROR_SUCCESS);
}

}  // namespace platform::posix::registry
