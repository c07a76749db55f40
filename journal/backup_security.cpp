#include "journal/backup_security.h"

#include <cstddef>

#include "app/accounts.h"
#include "app/advapi.h"
#include "platform/error.h"
#include "platform/security.h"

namespace journal {

namespace {

using platform::DWORD;

constexpr std::size_t DwordsFor(std::size_t bytes) { return (bytes + sizeof(DWORD) - 1) / sizeof(DWORD); }

// Full control for SYSTEM and Administrators only, nothing inherited from
// the folder. Raises SecurityError when a SID cannot be made.
bool WriteProtectedList(const std::wstring& path) {
    const app::SidHolder system = app::MakeAccountSid(app::WellKnownAccount::System);
    const app::SidHolder administrators = app::MakeAccountSid(app::WellKnownAccount::Administrators);
    const std::size_t entryBase = sizeof(platform::ACCESS_ALLOWED_ACE) - sizeof(DWORD);
    const std::size_t aclBytes = sizeof(platform::ACL) + 2 * entryBase + platform::GetLengthSid(system.get()) +
                                 platform::GetLengthSid(administrators.get());
    // DWORD storage keeps the binary structures aligned.
    std::vector<DWORD> aclStorage(DwordsFor(aclBytes), 0);
    auto* acl = reinterpret_cast<platform::PACL>(aclStorage.data());
    if (!platform::InitializeAcl(acl, static_cast<DWORD>(aclStorage.size() * sizeof(DWORD)), platform::ACL_REVISION) ||
        !platform::AddAccessAllowedAce(acl, platform::ACL_REVISION, platform::FILE_ALL_ACCESS, system.get()) ||
        !platform::AddAccessAllowedAce(acl, platform::ACL_REVISION, platform::FILE_ALL_ACCESS,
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

bool ProtectBackup(const std::wstring& path) {
    bool written = false;
    const bool built = app::SucceedsWithoutSecurityError([&] { written = WriteProtectedList(path); });
    return built && written;
}

SecurityBytes ReadDaclSecurity(const std::wstring& path) {
    DWORD needed = 0;
    if (platform::GetFileSecurityW(path.c_str(), platform::DACL_SECURITY_INFORMATION, nullptr, 0, &needed) ||
        platform::GetLastError() != platform::ERROR_INSUFFICIENT_BUFFER || needed == 0) {
        return {};
    }
    SecurityBytes descriptor(needed);
    if (!platform::GetFileSecurityW(path.c_str(), platform::DACL_SECURITY_INFORMATION, descriptor.data(), needed,
                                    &needed)) {
        return {};
    }
    descriptor.resize(needed);
    return descriptor;
}

bool WriteDaclSecurity(const std::wstring& path, const SecurityBytes& descriptor) {
    if (descriptor.empty()) return false;
    // SetFileSecurityW does not change the descriptor it is given; the
    // layer's signature merely takes it as a plain pointer.
    SecurityBytes copy = descriptor;
    return platform::SetFileSecurityW(path.c_str(), platform::DACL_SECURITY_INFORMATION, copy.data());
}

}  // namespace journal
