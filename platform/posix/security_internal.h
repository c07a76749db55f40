// Pieces shared by the security functions of the POSIX layer: bounded
// reading of SIDs and ACLs in their binary form, building them, the parts of
// a security descriptor and the self-relative form it is stored in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/security.h"

namespace platform::posix::security {

using Bytes = std::vector<BYTE>;

// ---- little-endian fields ---------------------------------------------------

inline WORD ReadWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
inline DWORD ReadDword(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}
inline void WriteWord(BYTE* p, WORD value) {
    p[0] = static_cast<BYTE>(value & 0xFF);
    p[1] = static_cast<BYTE>(value >> 8);
}
inline void WriteDword(BYTE* p, DWORD value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>((value >> (8 * i)) & 0xFF);
}

// ---- SIDs ----------------------------------------------------------------------

inline constexpr BYTE kSidRevision = 1;
inline constexpr BYTE kMaxSubAuthorities = 15;
// What a caller hands in is trusted the way the system trusts it: its own
// header gives its length.
inline constexpr std::size_t kUnbounded = SIZE_MAX;

// The length of a valid SID that fits in `available` bytes; 0 otherwise.
std::size_t SidLength(const BYTE* sid, std::size_t available);

// A SID from its authority (last byte of the six) and sub-authorities.
Bytes MakeSid(BYTE authority, std::initializer_list<DWORD> subAuthorities);

// The SID of an SDDL account alias ("BU", "WD", ...); empty when unknown.
Bytes SidOfAlias(std::string_view alias);
// The alias of a well-known SID; empty when it has none.
std::string_view AliasOfSid(std::span<const BYTE> sid);

// ---- ACLs and ACEs -------------------------------------------------------------

inline constexpr std::size_t kAclHeaderSize = 8;
inline constexpr std::size_t kAceHeaderSize = 4;
// Allowed, denied, audit and alarm ACEs: header, mask, SID.
inline constexpr std::size_t kAceSidOffset = 8;
inline constexpr BYTE kValidInheritFlags = 0x1F;

// Whether an ACE of this type carries a mask and then a SID.
inline bool HasMaskAndSid(BYTE aceType) { return aceType <= 3; }

// Walks an ACL: the bytes in use (header and ACEs) of a valid ACL whose
// declared size fits in `available`; nullopt for an invalid one.
std::optional<std::size_t> AclBytesInUse(const BYTE* acl, std::size_t available);

// The SID of an ACE that has one (HasMaskAndSid), without any padding after it.
std::span<const BYTE> AceSid(std::span<const BYTE> ace);

// The ACEs of a valid ACL, each as its bytes.
std::vector<std::span<const BYTE>> AcesOf(std::span<const BYTE> acl);

Bytes MakeAce(BYTE type, BYTE flags, DWORD mask, std::span<const BYTE> sid);
// An ACL holding exactly these ACEs.
Bytes MakeAcl(BYTE revision, const std::vector<Bytes>& aces);

// ---- security descriptors ----------------------------------------------------------

// The absolute form as this layer lays it out: the header, then pointers.
struct AbsoluteDescriptor {
    BYTE Revision;
    BYTE Sbz1;
    WORD Control;
    void* Owner;
    void* Group;
    ACL* Sacl;
    ACL* Dacl;
};
static_assert(sizeof(AbsoluteDescriptor) <= SECURITY_DESCRIPTOR_MIN_LENGTH);

inline constexpr std::size_t kSelfRelativeHeaderSize = 20;
inline constexpr WORD kSaclPresent = 0x0010;

// The parts of a descriptor, owned.
struct Descriptor {
    WORD control = 0;  // never SE_SELF_RELATIVE here
    std::optional<Bytes> owner;
    std::optional<Bytes> group;
    std::optional<Bytes> sacl;
    std::optional<Bytes> dacl;  // with SE_DACL_PRESENT: nullopt is a null DACL

    bool daclPresent() const { return (control & SE_DACL_PRESENT) != 0; }
};

// Reads a descriptor a caller hands in, absolute or self-relative. nullopt
// with *error (ERROR_UNKNOWN_REVISION, ERROR_INVALID_SECURITY_DESCR,
// ERROR_INVALID_ACL, ERROR_INVALID_SID).
std::optional<Descriptor> ReadDescriptor(const void* descriptor, DWORD* error);

// Parses stored self-relative bytes, every offset and length checked.
std::optional<Descriptor> ParseSelfRelative(std::span<const BYTE> bytes);

// The self-relative form, laid out as the system does: header, SACL, DACL,
// owner, group.
Bytes ToSelfRelative(const Descriptor& descriptor);

// ---- privileges -------------------------------------------------------------------

// The locally unique identifier of a well-known privilege name (any case).
std::optional<DWORD> PrivilegeLuid(std::wstring_view name);

}  // namespace platform::posix::security
