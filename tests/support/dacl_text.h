// The access list of a file or folder as SDDL text, for comparing grants.
#pragma once

#include <string>
#include <vector>

#include "platform/security.h"

namespace testing_support {

// "(cannot read)" when the descriptor cannot be read.
inline std::string DaclText(const std::wstring& path) {
    platform::DWORD needed = 0;
    platform::GetFileSecurityW(path.c_str(), platform::DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<platform::BYTE> descriptor(needed);
    if (needed == 0 || !platform::GetFileSecurityW(path.c_str(), platform::DACL_SECURITY_INFORMATION,
                                                   descriptor.data(), needed, &needed)) {
        return "(cannot read)";
    }
    const std::wstring text = platform::DaclToSddl(descriptor.data());
    return std::string(text.begin(), text.end());
}

}  // namespace testing_support
