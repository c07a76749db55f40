// The layer's security functions that stand for advapi32's exports (see
// module_load_system.h).

#include "platform/security.h"
#include "platform/win32/module_load_system.h"

namespace platform::win32::modules {

namespace {

// Deduces F from the function's own type, so no entry writes a cast; a name with several overloads
// would leave F undeduced and fail to compile.
template <typename F>
LayerExport Export(const char* name, F* function) {
    // Erases the signature to FARPROC so entries of differing types share one table; whoever takes
    // an address must cast it back to the exact type before calling.
    return {name, reinterpret_cast<FARPROC>(function)};
}

}  // namespace

std::span<const LayerExport> Advapi32Exports() {
    // A function-local static, built once on first call (thread-safe since C++11) and living as
    // long as the program, so the span returned below never dangles.
    static const LayerExport exports[] = {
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
    // The array converts to a span over all its entries; a name matches only in the export's exact
    // case, since lookups compare with strcmp.
    return exports;
}

}  // namespace platform::win32::modules
