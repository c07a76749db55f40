#include "app/everyone_access.h"

#include "app/accounts.h"
#include "app/advapi.h"

namespace app {

namespace {

constexpr std::size_t DwordsFor(std::size_t bytes) { return (bytes + sizeof(platform::DWORD) - 1) / sizeof(platform::DWORD); }

}  // namespace

EveryoneAccess::EveryoneAccess(platform::DWORD rights) {
    try {
        built_ = Build(rights);
    } catch (const SecurityError&) {
        built_ = false;
    }
}

bool EveryoneAccess::Build(platform::DWORD rights) {
    const SidHolder everyone = MakeAccountSid(WellKnownAccount::Everyone);
    const platform::DWORD sidLength = platform::GetLengthSid(everyone.get());
    const std::size_t aclBytes = sizeof(platform::ACL) + sizeof(platform::ACCESS_ALLOWED_ACE) -
                                 sizeof(platform::DWORD) + sidLength;
    acl_.assign(DwordsFor(aclBytes), 0);
    auto* acl = reinterpret_cast<platform::PACL>(acl_.data());
    if (!platform::InitializeAcl(acl, static_cast<platform::DWORD>(acl_.size() * sizeof(platform::DWORD)),
                                 platform::ACL_REVISION)) {
        return false;
    }
    if (!platform::AddAccessAllowedAce(acl, platform::ACL_REVISION, rights, everyone.get())) return false;

    descriptor_.assign(DwordsFor(platform::SECURITY_DESCRIPTOR_MIN_LENGTH), 0);
    void* descriptor = descriptor_.data();
    if (!platform::InitializeSecurityDescriptor(descriptor, platform::SECURITY_DESCRIPTOR_REVISION)) return false;
    if (!platform::SetSecurityDescriptorDacl(descriptor, true, acl, false)) return false;

    attributes_.nLength = sizeof(attributes_);
    attributes_.lpSecurityDescriptor = descriptor;
    attributes_.bInheritHandle = false;
    return true;
}

}  // namespace app
