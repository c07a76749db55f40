#include "app/protected_access.h"

#include <cstddef>
#include <vector>

#include "app/accounts.h"
#include "app/advapi.h"
#include "platform/security.h"

namespace app {

namespace {

using platform::DWORD;

constexpr std::size_t DwordsFor(std::size_t bytes) { return (bytes + sizeof(DWORD) - 1) / sizeof(DWORD); }

// The protected list and a descriptor that points at it, kept together:
// the absolute descriptor holds a pointer into the list's storage.
struct ProtectedDescriptor {
    std::vector<DWORD> acl;
    std::vector<DWORD> descriptor;
};

// Raises SecurityError when a SID cannot be made; false when the list
// cannot be built.
bool BuildProtectedDescriptor(platform::BYTE aceFlags, ProtectedDescriptor& built) {
    const SidHolder system = MakeAccountSid(WellKnownAccount::System);
    const SidHolder administrators = MakeAccountSid(WellKnownAccount::Administrators);
    const std::size_t entryBase = sizeof(platform::ACCESS_ALLOWED_ACE) - sizeof(DWORD);
    const std::size_t aclBytes = sizeof(platform::ACL) + 2 * entryBase + platform::GetLengthSid(system.get()) +
                                 platform::GetLengthSid(administrators.get());
    // DWORD storage keeps the binary structures aligned.
    built.acl.assign(DwordsFor(aclBytes), 0);
    auto* acl = reinterpret_cast<platform::PACL>(built.acl.data());
    if (!platform::InitializeAcl(acl, static_cast<DWORD>(built.acl.size() * sizeof(DWORD)), platform::ACL_REVISION) ||
        !platform::AddAccessAllowedAceEx(acl, platform::ACL_REVISION, aceFlags, platform::FILE_ALL_ACCESS,
                                         system.get()) ||
        !platform::AddAccessAllowedAceEx(acl, platform::ACL_REVISION, aceFlags, platform::FILE_ALL_ACCESS,
                                         administrators.get())) {
        return false;
    }
    built.descriptor.assign(DwordsFor(platform::SECURITY_DESCRIPTOR_MIN_LENGTH), 0);
    return platform::InitializeSecurityDescriptor(built.descriptor.data(), platform::SECURITY_DESCRIPTOR_REVISION) &&
           platform::SetSecurityDescriptorDacl(built.descriptor.data(), true, acl, false) &&
           platform::SetSecurityDescriptorControl(built.descriptor.data(), platform::SE_DACL_PROTECTED,
                                                  platform::SE_DACL_PROTECTED);
}

}  // namespace

bool ProtectForSystemAndAdministrators(const std::wstring& path, platform::BYTE aceFlags) {
    bool written = false;
    const bool ran = SucceedsWithoutSecurityError([&] {
        ProtectedDescriptor built;
        written = BuildProtectedDescriptor(aceFlags, built) &&
                  platform::SetFileSecurityW(path.c_str(), platform::DACL_SECURITY_INFORMATION, built.descriptor.data());
    });
    return ran && written;
}

bool CreateProtectedFolder(const std::wstring& path) {
    bool created = false;
    const bool ran = SucceedsWithoutSecurityError([&] {
        ProtectedDescriptor built;
        if (!BuildProtectedDescriptor(platform::OBJECT_INHERIT_ACE | platform::CONTAINER_INHERIT_ACE, built)) return;
        platform::SECURITY_ATTRIBUTES attributes;
        attributes.lpSecurityDescriptor = built.descriptor.data();
        created = platform::CreateDirectoryW(path.c_str(), &attributes);
    });
    return ran && created;
}

}  // namespace app
