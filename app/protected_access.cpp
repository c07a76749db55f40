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

// Raises SecurityError when a SID cannot be made.
bool WriteProtectedList(const std::wstring& path, platform::BYTE aceFlags) {
    const SidHolder system = MakeAccountSid(WellKnownAccount::System);
    const SidHolder administrators = MakeAccountSid(WellKnownAccount::Administrators);
    const std::size_t entryBase = sizeof(platform::ACCESS_ALLOWED_ACE) - sizeof(DWORD);
    const std::size_t aclBytes = sizeof(platform::ACL) + 2 * entryBase + platform::GetLengthSid(system.get()) +
                                 platform::GetLengthSid(administrators.get());
    // DWORD storage keeps the binary structures aligned.
    std::vector<DWORD> aclStorage(DwordsFor(aclBytes), 0);
    auto* acl = reinterpret_cast<platform::PACL>(aclStorage.data());
    if (!platform::InitializeAcl(acl, static_cast<DWORD>(aclStorage.size() * sizeof(DWORD)), platform::ACL_REVISION) ||
        !platform::AddAccessAllowedAceEx(acl, platform::ACL_REVISION, aceFlags, platform::FILE_ALL_ACCESS,
                                         system.get()) ||
        !platform::AddAccessAllowedAceEx(acl, platform::ACL_REVISION, aceFlags, platform::FILE_ALL_ACCESS,
                                         administrators.get())) {
        return false;
    }
    std::vector<DWORD> descriptor(DwordsFor(platform::SECURITY_DESCRIPTOR_MIN_LENGTH), 0);
    return platform::InitializeSecurityDescriptor(descriptor.data(), platform::SECURITY_DESCRIPTOR_REVISION) &&
           platform::SetSecurityDescriptorDacl(descriptor.data(), true, acl, false) &&
           platform::SetSecurityDescriptorControl(descriptor.data(), platform::SE_DACL_PROTECTED,
                                                  platform::SE_DACL_PROTECTED) &&
           platform::SetFileSecurityW(path.c_str(), platform::DACL_SECURITY_INFORMATION, descriptor.data());
}

}  // namespace

bool ProtectForSystemAndAdministrators(const std::wstring& path, platform::BYTE aceFlags) {
    bool written = false;
    const bool built = SucceedsWithoutSecurityError([&] { written = WriteProtectedList(path, aceFlags); });
    return built && written;
}

}  // namespace app
