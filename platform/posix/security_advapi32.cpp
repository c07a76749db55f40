// The functions the system library "advapi32.dll" exports: the security
// functions of the layer, under their Windows names.

#include <array>

#include "platform/posix/system_modules.h"
#include "platform/security.h"

namespace platform::posix {

namespace {

template <class Function>
SystemExport Export(const char* name, Function* function) {
    return {name, reinterpret_cast<FARPROC>(function)};
}

}  // namespace

std::span<const SystemExport> Advapi32Exports() {
    static const std::array exports{
        Export("AddAccessAllowedAce", &AddAccessAllowedAce),
        Export("AddAccessAllowedAceEx", &AddAccessAllowedAceEx),
        Export("AddAccessDeniedAceEx", &AddAccessDeniedAceEx),
        Export("AddAce", &AddAce),
        Export("AdjustTokenPrivileges", &AdjustTokenPrivileges),
        Export("AllocateAndInitializeSid", &AllocateAndInitializeSid),
        Export("CheckTokenMembership", &CheckTokenMembership),
        Export("EqualSid", &EqualSid),
        Export("FreeSid", &FreeSid),
        Export("GetAce", &GetAce),
        Export("GetAclInformation", &GetAclInformation),
        Export("GetFileSecurityW", &GetFileSecurityW),
        Export("GetLengthSid", &GetLengthSid),
        Export("GetSecurityDescriptorControl", &GetSecurityDescriptorControl),
        Export("GetSecurityDescriptorDacl", &GetSecurityDescriptorDacl),
        Export("GetTokenInformation", &GetTokenInformation),
        Export("InitializeAcl", &InitializeAcl),
        Export("InitializeSecurityDescriptor", &InitializeSecurityDescriptor),
        Export("IsValidAcl", &IsValidAcl),
        Export("IsValidSid", &IsValidSid),
        Export("LookupPrivilegeValueW", &LookupPrivilegeValueW),
        Export("OpenProcessToken", &OpenProcessToken),
        Export("SetFileSecurityW", &SetFileSecurityW),
        Export("SetSecurityDescriptorControl", &SetSecurityDescriptorControl),
        Export("SetSecurityDescriptorDacl", &SetSecurityDescriptorDacl),
    };
    return exports;
}

}  // namespace platform::posix
