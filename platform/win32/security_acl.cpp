// Access lists: the layer's ACL and ACE layouts are the system's, so the
// lists pass straight through. Null lists and SIDs are refused here, where
// the system would read through them.

#include <cstddef>

#include "platform/error.h"
#include "platform/security.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

// These asserts make the build fail unless the layer's ACL has the system's size and keeps AclSize
// and AceCount at the system's offsets. Native relies on this when it reinterprets the layer's
// list as the system's and hands it over without copying.
static_assert(sizeof(ACL) == sizeof(::ACL) && offsetof(ACL, AclSize) == offsetof(::ACL, AclSize) &&
              offsetof(ACL, AceCount) == offsetof(::ACL, AceCount));
static_assert(sizeof(ACE_HEADER) == sizeof(::ACE_HEADER));
static_assert(sizeof(ACCESS_ALLOWED_ACE) == sizeof(::ACCESS_ALLOWED_ACE));
static_assert(sizeof(ACL_REVISION_INFORMATION) == sizeof(::ACL_REVISION_INFORMATION));
static_assert(sizeof(ACL_SIZE_INFORMATION) == sizeof(::ACL_SIZE_INFORMATION));
// The info-class values must match, because GetAclInformation passes the layer's enum to the
// system through a plain static_cast.
static_assert(static_cast<int>(AclRevisionInformation) == static_cast<int>(::AclRevisionInformation) &&
              static_cast<int>(AclSizeInformation) == static_cast<int>(::AclSizeInformation));

::PACL Native(const ACL* acl) { return reinterpret_cast<::PACL>(const_cast<ACL*>(acl)); }
::PSID Native(const void* sid) { return const_cast<void*>(sid); }

// Fail sets the thread's last error before returning false, so callers read a refused argument
// through GetLastError just as they read a failure from the system.
bool Fail(DWORD error) {
    ::SetLastError(error);
    return false;
}

// The error for what the system would stumble on (no list, no SID);
// ERROR_SUCCESS when both are there.
DWORD MissingPart(const ACL* acl, const void* sid) {
    // The list is checked first, so a call with both pointers null reports ERROR_INVALID_ACL.
    if (acl == nullptr) return ERROR_INVALID_ACL;
    if (sid == nullptr) return ERROR_INVALID_SID;
    return ERROR_SUCCESS;
}

}  // namespace

bool InitializeAcl(PACL acl, DWORD length, DWORD revision) {
    // A null list is refused here with ERROR_INVALID_PARAMETER, and the length and revision go to
    // the system unchanged.
    if (acl == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    return ::InitializeAcl(Native(acl), length, revision) != FALSE;
}

// A null list gives false and leaves the last error as it was.
bool IsValidAcl(const ACL* acl) { return acl != nullptr && ::IsValidAcl(Native(acl)) != FALSE; }

bool AddAce(PACL acl, DWORD revision, DWORD startingIndex, const void* aceList, DWORD aceListLength) {
    // The list is checked before the ACE buffer, so a call with both null reports
    // ERROR_INVALID_ACL.
    if (acl == nullptr) return Fail(ERROR_INVALID_ACL);
    if (aceList == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    return ::AddAce(Native(acl), revision, startingIndex, const_cast<void*>(aceList), aceListLength) != FALSE;
}

bool AddAccessAllowedAce(PACL acl, DWORD revision, DWORD mask, const void* sid) {
    // ERROR_SUCCESS is zero, so only a missing part takes this branch. For example, a valid list
    // with a null SID fails with ERROR_INVALID_SID.
    if (const DWORD missing = MissingPart(acl, sid)) return Fail(missing);
    return ::AddAccessAllowedAce(Native(acl), revision, mask, Native(sid)) != FALSE;
}

bool AddAccessAllowedAceEx(PACL acl, DWORD revision, DWORD flags, DWORD mask, const void* sid) {
    if (const DWORD missing = MissingPart(acl, sid)) return Fail(missing);
    return ::AddAccessAllowedAceEx(Native(acl), revision, flags, mask, Native(sid)) != FALSE;
}

bool AddAccessDeniedAceEx(PACL acl, DWORD revision, DWORD flags, DWORD mask, const void* sid) {
    if (const DWORD missing = MissingPart(acl, sid)) return Fail(missing);
    return ::AddAccessDeniedAceEx(Native(acl), revision, flags, mask, Native(sid)) != FALSE;
}

// The out pointer is checked only after the list, and the index is left for the system to check
// against the list's ACE count.
bool GetAce(const ACL* acl, DWORD index, void** ace) {
    if (acl == nullptr) return Fail(ERROR_INVALID_ACL);
    if (ace == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    return ::GetAce(Native(acl), index, ace) != FALSE;
}

// The buffer's length is not checked here; the system compares it with what the info class needs.
bool GetAclInformation(const ACL* acl, void* information, DWORD length, ACL_INFORMATION_CLASS infoClass) {
    if (acl == nullptr) return Fail(ERROR_INVALID_ACL);
    if (information == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    return ::GetAclInformation(Native(acl), information, length, static_cast<::ACL_INFORMATION_CLASS>(infoClass)) !=
           FALSE;
}

}  // namespace platform
