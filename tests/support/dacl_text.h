// The access list of a file or folder as SDDL text, for comparing grants,
// and a list that lets Users do everything, for tests that open an object up.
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

// Gives the object a DACL of one entry: Users full control, with the
// inheritance marks given; protected when asked. False when it cannot be set.
inline bool GiveUsersFullControl(const std::wstring& path, platform::BYTE aceFlags = 0, bool isProtected = false) {
    std::vector<platform::BYTE> acl(64);
    platform::PSID users = nullptr;
    if (!platform::AllocateAndInitializeSid(&platform::SECURITY_NT_AUTHORITY, 2, platform::SECURITY_BUILTIN_DOMAIN_RID,
                                            platform::DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0, 0, 0, &users)) {
        return false;
    }
    auto* list = reinterpret_cast<platform::PACL>(acl.data());
    const bool built = platform::InitializeAcl(list, static_cast<platform::DWORD>(acl.size()), platform::ACL_REVISION) &&
                       platform::AddAccessAllowedAceEx(list, platform::ACL_REVISION, aceFlags,
                                                       platform::FILE_ALL_ACCESS, users);
    platform::FreeSid(users);
    alignas(void*) platform::BYTE descriptor[platform::SECURITY_DESCRIPTOR_MIN_LENGTH];
    const platform::SECURITY_DESCRIPTOR_CONTROL control = isProtected ? platform::SE_DACL_PROTECTED : 0;
    return built && platform::InitializeSecurityDescriptor(descriptor, platform::SECURITY_DESCRIPTOR_REVISION) &&
           platform::SetSecurityDescriptorDacl(descriptor, true, list, false) &&
           platform::SetSecurityDescriptorControl(descriptor, platform::SE_DACL_PROTECTED, control) &&
           platform::SetFileSecurityW(path.c_str(), platform::DACL_SECURITY_INFORMATION, descriptor);
}

}  // namespace testing_support
