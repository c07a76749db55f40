#include "platform/layer_exports.h"

#include "platform/error.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/security.h"
#include "platform/sync.h"

namespace platform {

namespace {

template <typename F>
FARPROC Address(F* function) {
    return reinterpret_cast<FARPROC>(function);
}

}  // namespace

std::span<const LayerFunction> Kernel32Functions() {
    static const LayerFunction functions[] = {
        {"CloseHandle", Address(&CloseHandle)},
        {"CreateMutexW", Address(&CreateMutexW)},
        {"CreateProcessW", Address(&CreateProcessW)},
        {"CreateSemaphoreW", Address(&CreateSemaphoreW)},
        {"ExitProcess", Address(&ExitProcess)},
        {"FreeLibrary", Address(&FreeLibrary)},
        {"GetCommandLineW", Address(&GetCommandLineW)},
        {"GetCurrentProcessId", Address(&GetCurrentProcessId)},
        {"GetErrorMode", Address(&GetErrorMode)},
        {"GetExitCodeProcess", Address(&GetExitCodeProcess)},
        {"GetLastError", Address(&GetLastError)},
        {"GetModuleHandleW", Address(&GetModuleHandleW)},
        {"GetProcAddress", Address(&GetProcAddress)},
        {"IsProcessorFeaturePresent", Address(&IsProcessorFeaturePresent)},
        {"LoadLibraryW", Address(&LoadLibraryW)},
        {"ReleaseMutex", Address(&ReleaseMutex)},
        {"ReleaseSemaphore", Address(&ReleaseSemaphore)},
        {"SetErrorMode", Address(&SetErrorMode)},
        {"SetLastError", Address(&SetLastError)},
        {"TerminateProcess", Address(&TerminateProcess)},
        {"WaitForSingleObject", Address(&WaitForSingleObject)},
    };
    return functions;
}

std::span<const LayerFunction> Advapi32Functions() {
    static const LayerFunction functions[] = {
        {"AddAccessAllowedAce", Address(&AddAccessAllowedAce)},
        {"AddAccessAllowedAceEx", Address(&AddAccessAllowedAceEx)},
        {"AddAccessDeniedAceEx", Address(&AddAccessDeniedAceEx)},
        {"AddAce", Address(&AddAce)},
        {"AdjustTokenPrivileges", Address(&AdjustTokenPrivileges)},
        {"AllocateAndInitializeSid", Address(&AllocateAndInitializeSid)},
        {"CheckTokenMembership", Address(&CheckTokenMembership)},
        {"EqualSid", Address(&EqualSid)},
        {"FreeSid", Address(&FreeSid)},
        {"GetAce", Address(&GetAce)},
        {"GetAclInformation", Address(&GetAclInformation)},
        {"GetFileSecurityW", Address(&GetFileSecurityW)},
        {"GetLengthSid", Address(&GetLengthSid)},
        {"GetSecurityDescriptorControl", Address(&GetSecurityDescriptorControl)},
        {"GetSecurityDescriptorDacl", Address(&GetSecurityDescriptorDacl)},
        {"GetSecurityDescriptorOwner", Address(&GetSecurityDescriptorOwner)},
        {"GetTokenInformation", Address(&GetTokenInformation)},
        {"InitializeAcl", Address(&InitializeAcl)},
        {"InitializeSecurityDescriptor", Address(&InitializeSecurityDescriptor)},
        {"IsValidAcl", Address(&IsValidAcl)},
        {"IsValidSid", Address(&IsValidSid)},
        {"LookupPrivilegeValueW", Address(&LookupPrivilegeValueW)},
        {"OpenProcessToken", Address(&OpenProcessToken)},
        {"SetFileSecurityW", Address(&SetFileSecurityW)},
        {"SetSecurityDescriptorControl", Address(&SetSecurityDescriptorControl)},
        {"SetSecurityDescriptorDacl", Address(&SetSecurityDescriptorDacl)},
    };
    return functions;
}

}  // namespace platform
