// The security descriptor handed to CreateMutexW and CreateSemaphoreW, kept
// with a new object in the self-relative form the system stores.

#include "platform/posix/security_internal.h"
#include "platform/posix/sync_objects.h"

namespace platform::posix {

bool SelfRelativeDescriptor(const SECURITY_ATTRIBUTES* attributes, std::vector<std::byte>& bytes, DWORD* error) {
    bytes.clear();
    if (attributes == nullptr || attributes->lpSecurityDescriptor == nullptr) return true;
    const auto descriptor = security::ReadDescriptor(attributes->lpSecurityDescriptor, error);
    if (!descriptor) return false;
    const auto relative = security::ToSelfRelative(*descriptor);
    const auto* start = reinterpret_cast<const std::byte*>(relative.data());
    bytes.assign(start, start + relative.size());
    return true;
}

}  // namespace platform::posix
