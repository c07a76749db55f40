// The DACL of a descriptor of the machine in the security descriptor string
// format (platform/sddl_text.h).

#include "platform/posix/security_internal.h"
#include "platform/sddl_text.h"
#include "platform/security.h"

namespace platform {

std::wstring DaclToSddl(PSECURITY_DESCRIPTOR descriptor) {
    DWORD error = 0;
    const auto parts = posix::security::ReadDescriptor(descriptor, &error);
    if (!parts || !parts->daclPresent()) return {};
    if (!parts->dacl) return SddlOfDacl(parts->control, std::nullopt);
    return SddlOfDacl(parts->control, posix::security::AcesOf(*parts->dacl));
}

}  // namespace platform
