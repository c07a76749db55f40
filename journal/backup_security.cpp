#include "journal/backup_security.h"

#include <cstddef>

#include "app/protected_access.h"
#include "platform/error.h"
#include "platform/security.h"

namespace journal {

using platform::DWORD;

bool ProtectBackup(const std::wstring& path) { return app::ProtectForSystemAndAdministrators(path); }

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
