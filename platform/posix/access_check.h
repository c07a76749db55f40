// Effective rights: what a token may do to a file or folder, computed from
// the stored owner and DACL with the system's rules.
//   - Generic rights in entries are mapped to the file rights.
//   - The owner holds READ_CONTROL and WRITE_DAC before the list is read,
//     and no deny entry takes them away, unless an OWNER RIGHTS entry is
//     present: then that entry says what the owner holds.
//   - Entries are read in their stored order; inherit-only ones are
//     skipped; an allow grants what no earlier deny refused, a deny refuses
//     what no earlier allow granted.
//   - No DACL at all grants everything; an empty one nothing.
//   - Deletion (and renaming) is allowed by DELETE on the entry or by
//     FILE_DELETE_CHILD on its folder.
// Every token holds SeChangeNotifyPrivilege, so the folders on the way are
// never checked for traversal. Privileges that bypass the lists
// (SeBackupPrivilege, SeRestorePrivilege, SeTakeOwnershipPrivilege) are not
// modelled, nor integrity levels and auditing.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/posix/access_token.h"
#include "platform/posix/security_internal.h"

namespace platform::posix::security {

// Generic rights, which entries may carry and the check maps to file rights.
inline constexpr DWORD kGenericRead = 0x80000000u;
inline constexpr DWORD kGenericWrite = 0x40000000u;
inline constexpr DWORD kGenericExecute = 0x20000000u;
inline constexpr DWORD kGenericAll = 0x10000000u;
inline constexpr DWORD kGenericBits = kGenericRead | kGenericWrite | kGenericExecute | kGenericAll;

// Specific file rights, as the DACL's masks spell them.
inline constexpr DWORD kFileReadData = 0x0001;       // list a folder
inline constexpr DWORD kFileWriteData = 0x0002;      // create a file in a folder
inline constexpr DWORD kFileAppendData = 0x0004;     // create a folder in a folder
inline constexpr DWORD kFileWriteEa = 0x0010;
inline constexpr DWORD kFileExecute = 0x0020;        // traverse a folder
inline constexpr DWORD kFileDeleteChild = 0x0040;
inline constexpr DWORD kFileWriteAttributes = 0x0100;

DWORD MapGenericFileRights(DWORD mask);

// The rights the token holds on an object with this descriptor (the
// maximum allowed).
DWORD GrantedRights(const Descriptor& descriptor, const AccessToken& token);

// An entry of the machine as the token sees it.
struct EntryAccess {
    bool exists = false;
    bool directory = false;
    DWORD own = 0;     // rights on the entry itself
    DWORD folder = 0;  // rights on the folder holding it (0 for a drive's root)
    std::optional<Bytes> owner;

    bool MayDelete() const { return (own & DELETE) != 0 || (folder & kFileDeleteChild) != 0; }
};

// What the token may do to the host entry (links are not followed).
EntryAccess AccessOf(const std::filesystem::path& host, const AccessToken& token);

// The owner an entry has: the stored one, else that of what the layer
// itself did not make, the administrator's.
Bytes OwnerOf(const std::optional<Descriptor>& descriptor);

}  // namespace platform::posix::security
