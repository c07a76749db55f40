// File security: each file's and folder's descriptor as the system keeps
// it, read and written through the system's calls (which check access and
// apply auto-inheritance as they always do). A descriptor is set through
// the handle the path walk opened the entry by (path_walk.h), never by the
// name, which could lead through a link to a system file.

#include "platform/error.h"
#include "platform/file.h"
#include "platform/security.h"
#include "platform/win32/file_internal.h"
#include "platform/win32/path_walk.h"

namespace platform {

namespace {

using win32::files::Fail;

// The rights setting these parts of a descriptor takes, as SetFileSecurityW
// asks for them.
::DWORD RightsToSet(SECURITY_INFORMATION information) {
    ::DWORD rights = 0;
    if ((information & (OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION)) != 0) {
        rights |= WRITE_OWNER;
    }
    if ((information & DACL_SECURITY_INFORMATION) != 0) rights |= WRITE_DAC;
    if ((information & SACL_SECURITY_INFORMATION) != 0) rights |= ACCESS_SYSTEM_SECURITY;
    return rights;
}

// A file with a second name: one planted in the user's folder for a system
// file would pass the new descriptor on to it.
bool HasOtherNames(const ::BY_HANDLE_FILE_INFORMATION& information) {
    return (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && information.nNumberOfLinks > 1;
}

}  // namespace

bool GetFileSecurityW(const wchar_t* path, SECURITY_INFORMATION requested, PSECURITY_DESCRIPTOR descriptor,
                      DWORD length, DWORD* needed) {
    if (path == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    // The system always wants somewhere to put the size; the layer's callers
    // may not.
    ::DWORD size = 0;
    const bool done = ::GetFileSecurityW(path, requested, descriptor, length, &size) != FALSE;
    if (needed != nullptr && (done || ::GetLastError() == ERROR_INSUFFICIENT_BUFFER)) *needed = size;
    return done;
}

bool SetFileSecurityW(const wchar_t* path, SECURITY_INFORMATION information, PSECURITY_DESCRIPTOR descriptor) {
    if (path == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    if (descriptor == nullptr) return Fail(ERROR_INVALID_SECURITY_DESCR);
    auto walk = win32::WalkedPath::ToEntry(path, RightsToSet(information));
    if (!walk) return false;
    if (!walk->entryExists()) return Fail(walk->entryError());
    ::BY_HANDLE_FILE_INFORMATION entry{};
    if (!::GetFileInformationByHandle(walk->entry(), &entry)) return false;
    if (HasOtherNames(entry)) return Fail(ERROR_CANT_ACCESS_FILE);
    return win32::files::Succeeded(::SetKernelObjectSecurity(walk->entry(), information, descriptor) != FALSE);
}

}  // namespace platform
