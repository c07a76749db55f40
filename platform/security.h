// Security: SIDs, access lists and security descriptors in their binary
// Windows form, file security kept with each file, process tokens with
// their group membership and privileges (from the machine settings).
//
// These functions are also exported by the system module "advapi32.dll"
// (platform/module.h) under their own names, so callers can resolve them at
// run time as the installer does.
#pragma once

#include <string>

#include "platform/file.h"  // DELETE, GENERIC_ALL
#include "platform/handle.h"
#include "platform/types.h"

namespace platform {

// --- SIDs -----------------------------------------------------------------
struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};
inline constexpr SID_IDENTIFIER_AUTHORITY SECURITY_WORLD_SID_AUTHORITY{{0, 0, 0, 0, 0, 1}};
inline constexpr SID_IDENTIFIER_AUTHORITY SECURITY_CREATOR_SID_AUTHORITY{{0, 0, 0, 0, 0, 3}};
inline constexpr SID_IDENTIFIER_AUTHORITY SECURITY_NT_AUTHORITY{{0, 0, 0, 0, 0, 5}};
inline constexpr DWORD SECURITY_WORLD_RID = 0;
inline constexpr DWORD SECURITY_BUILTIN_DOMAIN_RID = 32;
inline constexpr DWORD DOMAIN_ALIAS_RID_ADMINS = 544;
inline constexpr DWORD DOMAIN_ALIAS_RID_USERS = 545;
inline constexpr DWORD SECURITY_LOCAL_SYSTEM_RID = 18;
inline constexpr DWORD SECURITY_AUTHENTICATED_USER_RID = 11;
inline constexpr DWORD SECURITY_CREATOR_OWNER_RID = 0;

// A SID in its binary form: revision 1, sub-authority count, 6-byte
// authority (big-endian), then the sub-authorities (little-endian DWORDs).
using PSID = void*;

bool AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE subAuthorityCount,
                              DWORD sub0, DWORD sub1, DWORD sub2, DWORD sub3, DWORD sub4, DWORD sub5,
                              DWORD sub6, DWORD sub7, PSID* sid);
void* FreeSid(PSID sid);
bool IsValidSid(const void* sid);
DWORD GetLengthSid(const void* sid);
bool EqualSid(const void* a, const void* b);
// "S-1-5-32-545"; empty for an invalid SID.
std::wstring SidToString(const void* sid);

// --- Access lists -----------------------------------------------------------
// ACL header as stored: revision, Sbz1, AclSize, AceCount, Sbz2; the ACEs
// follow back to back.
struct ACL {
    BYTE AclRevision;
    BYTE Sbz1;
    WORD AclSize;
    WORD AceCount;
    WORD Sbz2;
};
using PACL = ACL*;

struct ACE_HEADER {
    BYTE AceType;
    BYTE AceFlags;
    WORD AceSize;
};
// ACCESS_ALLOWED_ACE and ACCESS_DENIED_ACE: header, mask, then the SID.
struct ACCESS_ALLOWED_ACE {
    ACE_HEADER Header;
    DWORD Mask;
    DWORD SidStart;
};

inline constexpr DWORD ACL_REVISION = 2;
inline constexpr DWORD ACL_REVISION_DS = 4;
inline constexpr BYTE ACCESS_ALLOWED_ACE_TYPE = 0;
inline constexpr BYTE ACCESS_DENIED_ACE_TYPE = 1;
inline constexpr BYTE OBJECT_INHERIT_ACE = 0x01;
inline constexpr BYTE CONTAINER_INHERIT_ACE = 0x02;
inline constexpr BYTE NO_PROPAGATE_INHERIT_ACE = 0x04;
inline constexpr BYTE INHERIT_ONLY_ACE = 0x08;
inline constexpr BYTE INHERITED_ACE = 0x10;
inline constexpr DWORD MAXDWORD = 0xFFFFFFFF;

inline constexpr DWORD READ_CONTROL = 0x00020000;
inline constexpr DWORD WRITE_DAC = 0x00040000;
inline constexpr DWORD WRITE_OWNER = 0x00080000;
inline constexpr DWORD STANDARD_RIGHTS_REQUIRED = 0x000F0000;
inline constexpr DWORD FILE_ALL_ACCESS = 0x001F01FF;
inline constexpr DWORD FILE_GENERIC_READ = 0x00120089;
inline constexpr DWORD FILE_GENERIC_WRITE = 0x00120116;
inline constexpr DWORD FILE_GENERIC_EXECUTE = 0x001200A0;

enum ACL_INFORMATION_CLASS { AclRevisionInformation = 1, AclSizeInformation = 2 };
struct ACL_REVISION_INFORMATION {
    DWORD AclRevision;
};
struct ACL_SIZE_INFORMATION {
    DWORD AceCount;
    DWORD AclBytesInUse;
    DWORD AclBytesFree;
};

bool InitializeAcl(PACL acl, DWORD length, DWORD revision);
bool IsValidAcl(const ACL* acl);
// Adds the ACEs of aceList (aceListLength bytes) at index startingIndex
// (MAXDWORD: at the end).
bool AddAce(PACL acl, DWORD revision, DWORD startingIndex, const void* aceList, DWORD aceListLength);
bool AddAccessAllowedAce(PACL acl, DWORD revision, DWORD mask, const void* sid);
bool AddAccessAllowedAceEx(PACL acl, DWORD revision, DWORD flags, DWORD mask, const void* sid);
bool AddAccessDeniedAceEx(PACL acl, DWORD revision, DWORD flags, DWORD mask, const void* sid);
bool GetAce(const ACL* acl, DWORD index, void** ace);
bool GetAclInformation(const ACL* acl, void* information, DWORD length, ACL_INFORMATION_CLASS infoClass);

// --- Security descriptors -----------------------------------------------------
using PSECURITY_DESCRIPTOR = void*;
using SECURITY_DESCRIPTOR_CONTROL = WORD;
using SECURITY_INFORMATION = DWORD;

inline constexpr DWORD SECURITY_DESCRIPTOR_REVISION = 1;
// Room for an absolute descriptor made by InitializeSecurityDescriptor.
inline constexpr DWORD SECURITY_DESCRIPTOR_MIN_LENGTH = 40;
inline constexpr SECURITY_INFORMATION OWNER_SECURITY_INFORMATION = 0x1;
inline constexpr SECURITY_INFORMATION GROUP_SECURITY_INFORMATION = 0x2;
inline constexpr SECURITY_INFORMATION DACL_SECURITY_INFORMATION = 0x4;
inline constexpr SECURITY_DESCRIPTOR_CONTROL SE_DACL_PRESENT = 0x0004;
inline constexpr SECURITY_DESCRIPTOR_CONTROL SE_DACL_DEFAULTED = 0x0008;
inline constexpr SECURITY_DESCRIPTOR_CONTROL SE_DACL_AUTO_INHERIT_REQ = 0x0100;
inline constexpr SECURITY_DESCRIPTOR_CONTROL SE_DACL_AUTO_INHERITED = 0x0400;
inline constexpr SECURITY_DESCRIPTOR_CONTROL SE_DACL_PROTECTED = 0x1000;
inline constexpr SECURITY_DESCRIPTOR_CONTROL SE_SELF_RELATIVE = 0x8000;

bool InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision);
bool SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, bool present, PACL dacl, bool defaulted);
bool GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, bool* present, PACL* dacl, bool* defaulted);
// The owner's SID (null when the descriptor names none), pointing into the
// descriptor.
bool GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID* owner, bool* defaulted);
// Points an absolute descriptor's owner at sid (kept by the caller).
bool SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID owner, bool defaulted);
bool GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR descriptor, SECURITY_DESCRIPTOR_CONTROL* control,
                                  DWORD* revision);
// Only the settable bits (auto-inherit request/inherited, protected) may be
// named in the mask, as on Windows (ERROR_INVALID_PARAMETER otherwise).
bool SetSecurityDescriptorControl(PSECURITY_DESCRIPTOR descriptor, SECURITY_DESCRIPTOR_CONTROL mask,
                                  SECURITY_DESCRIPTOR_CONTROL bits);

struct SECURITY_ATTRIBUTES {
    DWORD nLength = sizeof(SECURITY_ATTRIBUTES);
    PSECURITY_DESCRIPTOR lpSecurityDescriptor = nullptr;
    bool bInheritHandle = false;
};

// A file's or folder's descriptor in self-relative form, kept with the file
// (extended attribute). With a buffer too small (or null), false with
// ERROR_INSUFFICIENT_BUFFER and *needed set.
bool GetFileSecurityW(const wchar_t* path, SECURITY_INFORMATION requested, PSECURITY_DESCRIPTOR descriptor,
                      DWORD length, DWORD* needed);
bool SetFileSecurityW(const wchar_t* path, SECURITY_INFORMATION information, PSECURITY_DESCRIPTOR descriptor);

// SDDL text of a descriptor's DACL, e.g. "D:AI(A;OICI;FA;;;BU)(A;ID;0x1200a9;;;WD)".
std::wstring DaclToSddl(PSECURITY_DESCRIPTOR descriptor);

// --- Tokens and privileges -------------------------------------------------------
struct LUID {
    DWORD LowPart;
    LONG HighPart;
};
struct LUID_AND_ATTRIBUTES {
    LUID Luid;
    DWORD Attributes;
};
// One entry is declared; callers allocate room for more, as on Windows.
struct TOKEN_PRIVILEGES {
    DWORD PrivilegeCount;
    LUID_AND_ATTRIBUTES Privileges[1];
};
inline constexpr DWORD SE_PRIVILEGE_ENABLED_BY_DEFAULT = 0x1;
inline constexpr DWORD SE_PRIVILEGE_ENABLED = 0x2;
inline constexpr DWORD SE_PRIVILEGE_REMOVED = 0x4;
inline constexpr DWORD TOKEN_QUERY = 0x0008;
inline constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;

HANDLE GetCurrentProcess();  // a pseudo-handle, needs no closing
bool OpenProcessToken(HANDLE process, DWORD access, HANDLE* token);
bool LookupPrivilegeValueW(const wchar_t* systemName, const wchar_t* name, LUID* luid);
// With the system's semantics: true with last error ERROR_NOT_ALL_ASSIGNED
// (1300) when a privilege is not held; previousState receives the former
// state of the privileges changed (bufferLength bytes, *returnLength set).
bool AdjustTokenPrivileges(HANDLE token, bool disableAll, const TOKEN_PRIVILEGES* newState, DWORD bufferLength,
                           TOKEN_PRIVILEGES* previousState, DWORD* returnLength);
// What a token holds. Only TokenPrivileges is known: the privileges with
// their attributes (ERROR_INSUFFICIENT_BUFFER and *returnLength when the
// buffer is too small).
enum TOKEN_INFORMATION_CLASS { TokenPrivileges = 3 };
bool GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, void* information, DWORD length,
                         DWORD* returnLength);
// Whether the token (null: the caller's effective token) has the group
// enabled. A filtered token (an administrator not elevated) has the
// Administrators group for deny only: not a member.
bool CheckTokenMembership(HANDLE token, const void* sid, bool* isMember);
// Whether the process token has the privilege enabled now (for the layer's
// own checks such as saving registry keys).
bool IsPrivilegeEnabled(const wchar_t* name);

}  // namespace platform
