#include "app/protected_access.h"

#include <cstddef>
#include <vector>

#include "app/accounts.h"
#include "app/advapi.h"
#include "platform/security.h"

namespace app {

namespace {

using platform::DWORD;

// Read, list, and run programs: what Windows gives Users in Program Files.
constexpr DWORD kReadAndExecute = 0x001200A9;

constexpr std::size_t DwordsFor(std::size_t bytes) { return (bytes + sizeof(DWORD) - 1) / sizeof(DWORD); }

// The protected list and a descriptor that points at it, kept together:
// the absolute descriptor holds a pointer into the list's storage.
struct ProtectedDescriptor {
    std::vector<DWORD> acl;
    std::vector<DWORD> descriptor;
    SidHolder owner;
};

// Raises SecurityError when a SID cannot be made; false when the list
// cannot be built.
bool BuildProtectedDescriptor(platform::BYTE aceFlags, Readers readers, ProtectedDescriptor& built) {
    struct Grant {
        SidHolder sid;
        DWORD rights;
    };
    std::vector<Grant> grants;
    grants.push_back({MakeAccountSid(WellKnownAccount::System), platform::FILE_ALL_ACCESS});
    grants.push_back({MakeAccountSid(WellKnownAccount::Administrators), platform::FILE_ALL_ACCESS});
    if (readers == Readers::Users) grants.push_back({MakeAccountSid(WellKnownAccount::Users), kReadAndExecute});
    const std::size_t entryBase = sizeof(platform::ACCESS_ALLOWED_ACE) - sizeof(DWORD);
    std::size_t aclBytes = sizeof(platform::ACL);
    for (const Grant& grant : grants) aclBytes += entryBase + platform::GetLengthSid(grant.sid.get());
    // DWORD storage keeps the binary structures aligned.
    built.acl.assign(DwordsFor(aclBytes), 0);
    auto* acl = reinterpret_cast<platform::PACL>(built.acl.data());
    if (!platform::InitializeAcl(acl, static_cast<DWORD>(built.acl.size() * sizeof(DWORD)), platform::ACL_REVISION)) {
        return false;
    }
    for (const Grant& grant : grants) {
        if (!platform::AddAccessAllowedAceEx(acl, platform::ACL_REVISION, aceFlags, grant.rights, grant.sid.get())) {
            return false;
        }
    }
    built.descriptor.assign(DwordsFor(platform::SECURITY_DESCRIPTOR_MIN_LENGTH), 0);
    if (!platform::InitializeSecurityDescriptor(built.descriptor.data(), platform::SECURITY_DESCRIPTOR_REVISION)) {
        return false;
    }
    if (built.owner.get() != nullptr &&
        !platform::SetSecurityDescriptorOwner(built.descriptor.data(), built.owner.get(), false)) {
        return false;
    }
    return platform::SetSecurityDescriptorDacl(built.descriptor.data(), true, acl, false) &&
           platform::SetSecurityDescriptorControl(built.descriptor.data(), platform::SE_DACL_PROTECTED,
                                                  platform::SE_DACL_PROTECTED);
}

}  // namespace

bool ProtectForSystemAndAdministrators(const std::wstring& path, platform::BYTE aceFlags, Readers readers) {
    bool written = false;
    const bool ran = SucceedsWithoutSecurityError([&] {
        ProtectedDescriptor built;
        written = BuildProtectedDescriptor(aceFlags, readers, built) &&
                  platform::SetFileSecurityW(path.c_str(), platform::DACL_SECURITY_INFORMATION, built.descriptor.data());
    });
    return ran && written;
}

bool TakeOverForInstallation(const std::wstring& path, bool folder) {
    bool written = false;
    const bool ran = SucceedsWithoutSecurityError([&] {
        ProtectedDescriptor built;
        built.owner = MakeAccountSid(WellKnownAccount::Administrators);
        const platform::BYTE aceFlags = folder ? platform::OBJECT_INHERIT_ACE | platform::CONTAINER_INHERIT_ACE : 0;
        written = BuildProtectedDescriptor(aceFlags, Readers::Users, built) &&
                  platform::SetFileSecurityW(path.c_str(),
                                             platform::OWNER_SECURITY_INFORMATION | platform::DACL_SECURITY_INFORMATION,
                                             built.descriptor.data());
    });
    return ran && written;
}

bool CreateProtectedFolder(const std::wstring& path, Readers readers) {
    bool created = false;
    const bool ran = SucceedsWithoutSecurityError([&] {
        ProtectedDescriptor built;
        if (!BuildProtectedDescriptor(platform::OBJECT_INHERIT_ACE | platform::CONTAINER_INHERIT_ACE, readers, built)) return;
        platform::SECURITY_ATTRIBUTES attributes;
        attributes.lpSecurityDescriptor = built.descriptor.data();
        created = platform::CreateDirectoryW(path.c_str(), &attributes);
    });
    return ran && created;
}

}  // namespace app
