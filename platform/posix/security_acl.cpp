// Access lists in their binary form: an 8-byte header (revision, Sbz1,
// AclSize, AceCount, Sbz2) and the ACEs back to back, each starting with
// type, flags and its own size. The bytes after the last ACE up to AclSize
// are free room for more.

#include <cstring>

#include "platform/error.h"
#include "platform/posix/security_internal.h"
#include "platform/security.h"

namespace platform::posix::security {

namespace {

constexpr std::size_t kAclSizeOffset = 2;
constexpr std::size_t kAceCountOffset = 4;

bool ValidRevision(DWORD revision) { return revision >= ACL_REVISION && revision <= ACL_REVISION_DS; }

}  // namespace

std::optional<std::size_t> AclBytesInUse(const BYTE* acl, std::size_t available) {
    if (acl == nullptr || available < kAclHeaderSize) return std::nullopt;
    if (!ValidRevision(acl[0])) return std::nullopt;
    const std::size_t size = ReadWord(acl + kAclSizeOffset);
    if (size < kAclHeaderSize || size > available) return std::nullopt;
    const std::size_t count = ReadWord(acl + kAceCountOffset);
    std::size_t offset = kAclHeaderSize;
    for (std::size_t i = 0; i < count; ++i) {
        if (offset + kAceHeaderSize > size) return std::nullopt;
        const BYTE* ace = acl + offset;
        const std::size_t aceSize = ReadWord(ace + 2);
        if (aceSize < kAceHeaderSize || aceSize % 4 != 0 || aceSize > size - offset) return std::nullopt;
        if (HasMaskAndSid(ace[0]) &&
            (aceSize < kAceSidOffset || SidLength(ace + kAceSidOffset, aceSize - kAceSidOffset) == 0)) {
            return std::nullopt;
        }
        offset += aceSize;
    }
    return offset;
}

std::vector<std::span<const BYTE>> AcesOf(std::span<const BYTE> acl) {
    std::vector<std::span<const BYTE>> aces;
    if (!AclBytesInUse(acl.data(), acl.size())) return aces;
    const std::size_t count = ReadWord(acl.data() + kAceCountOffset);
    std::size_t offset = kAclHeaderSize;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t aceSize = ReadWord(acl.data() + offset + 2);
        aces.push_back(acl.subspan(offset, aceSize));
        offset += aceSize;
    }
    return aces;
}

std::span<const BYTE> AceSid(std::span<const BYTE> ace) {
    if (ace.size() < kAceSidOffset) return {};
    const auto rest = ace.subspan(kAceSidOffset);
    return rest.first(SidLength(rest.data(), rest.size()));
}

Bytes MakeAce(BYTE type, BYTE flags, DWORD mask, std::span<const BYTE> sid) {
    Bytes ace(kAceSidOffset + sid.size(), 0);
    ace[0] = type;
    ace[1] = flags;
    WriteWord(ace.data() + 2, static_cast<WORD>(ace.size()));
    WriteDword(ace.data() + 4, mask);
    std::memcpy(ace.data() + kAceSidOffset, sid.data(), sid.size());
    return ace;
}

Bytes MakeAcl(BYTE revision, const std::vector<Bytes>& aces) {
    Bytes acl(kAclHeaderSize, 0);
    acl[0] = revision;
    for (const auto& ace : aces) acl.insert(acl.end(), ace.begin(), ace.end());
    WriteWord(acl.data() + kAclSizeOffset, static_cast<WORD>(acl.size()));
    WriteWord(acl.data() + kAceCountOffset, static_cast<WORD>(aces.size()));
    return acl;
}

}  // namespace platform::posix::security

namespace platform {

using namespace posix::security;

namespace {

BYTE* AclBytes(PACL acl) { return reinterpret_cast<BYTE*>(acl); }
const BYTE* AclBytes(const ACL* acl) { return reinterpret_cast<const BYTE*>(acl); }

// The bytes in use of a caller's ACL, trusting its declared size as the
// system does; nullopt (ERROR_INVALID_ACL set) when it is not valid.
std::optional<std::size_t> CheckedInUse(const ACL* acl) {
    if (acl == nullptr) {
        SetLastError(ERROR_INVALID_ACL);
        return std::nullopt;
    }
    auto inUse = AclBytesInUse(AclBytes(acl), ReadWord(AclBytes(acl) + 2));
    if (!inUse) SetLastError(ERROR_INVALID_ACL);
    return inUse;
}

// Byte offset of the ACE with this index (the end of the ACEs when the
// index is past the last one).
std::size_t OffsetOfAce(const BYTE* acl, std::size_t index) {
    const std::size_t count = ReadWord(acl + 4);
    std::size_t offset = kAclHeaderSize;
    for (std::size_t i = 0; i < count && i < index; ++i) offset += ReadWord(acl + offset + 2);
    return offset;
}

// Inserts ACE bytes at an index and raises the ACL's revision to the one
// the ACEs need. The room has been checked.
void Insert(BYTE* acl, std::size_t inUse, std::size_t index, const BYTE* aces, std::size_t length,
            std::size_t aceCount, DWORD revision) {
    const std::size_t offset = OffsetOfAce(acl, index);
    std::memmove(acl + offset + length, acl + offset, inUse - offset);
    std::memcpy(acl + offset, aces, length);
    WriteWord(acl + 4, static_cast<WORD>(ReadWord(acl + 4) + aceCount));
    if (revision > acl[0]) acl[0] = static_cast<BYTE>(revision);
}

// The number of well-formed ACEs in a list that exactly fills `length` bytes.
std::optional<std::size_t> CountAces(const BYTE* list, std::size_t length) {
    std::size_t offset = 0;
    std::size_t count = 0;
    while (offset < length) {
        if (length - offset < kAceHeaderSize) return std::nullopt;
        const BYTE* ace = list + offset;
        const std::size_t aceSize = ReadWord(ace + 2);
        if (aceSize < kAceHeaderSize || aceSize % 4 != 0 || aceSize > length - offset) return std::nullopt;
        // An ACE the list walk would later refuse is refused now.
        if (HasMaskAndSid(ace[0]) &&
            (aceSize < kAceSidOffset || SidLength(ace + kAceSidOffset, aceSize - kAceSidOffset) == 0)) {
            return std::nullopt;
        }
        offset += aceSize;
        ++count;
    }
    return count;
}

bool AddAccessAce(PACL acl, DWORD revision, BYTE type, DWORD flags, DWORD mask, const void* sid) {
    const auto inUse = CheckedInUse(acl);
    if (!inUse) return false;
    if (!ValidRevision(revision) || (flags & ~static_cast<DWORD>(kValidInheritFlags)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::size_t sidLength = SidLength(static_cast<const BYTE*>(sid), kUnbounded);
    if (sidLength == 0) {
        SetLastError(ERROR_INVALID_SID);
        return false;
    }
    const Bytes ace = MakeAce(type, static_cast<BYTE>(flags), mask, {static_cast<const BYTE*>(sid), sidLength});
    if (*inUse + ace.size() > acl->AclSize) {
        SetLastError(ERROR_ALLOTTED_SPACE_EXCEEDED);
        return false;
    }
    Insert(AclBytes(acl), *inUse, MAXDWORD, ace.data(), ace.size(), 1, revision);
    SetLastError(ERROR_SUCCESS);
    return true;
}

}  // namespace

bool InitializeAcl(PACL acl, DWORD length, DWORD revision) {
    if (acl == nullptr || length > 0xFFFF || !ValidRevision(revision)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (length < kAclHeaderSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    acl->AclRevision = static_cast<BYTE>(revision);
    acl->Sbz1 = 0;
    acl->AclSize = static_cast<WORD>(length);
    acl->AceCount = 0;
    acl->Sbz2 = 0;
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool IsValidAcl(const ACL* acl) {
    return acl != nullptr && AclBytesInUse(AclBytes(acl), ReadWord(AclBytes(acl) + 2)).has_value();
}

bool AddAce(PACL acl, DWORD revision, DWORD startingIndex, const void* aceList, DWORD aceListLength) {
    const auto inUse = CheckedInUse(acl);
    if (!inUse) return false;
    const auto* list = static_cast<const BYTE*>(aceList);
    const auto count = list != nullptr ? CountAces(list, aceListLength) : std::nullopt;
    if (!ValidRevision(revision) || !count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (*inUse + aceListLength > acl->AclSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    Insert(AclBytes(acl), *inUse, startingIndex, list, aceListLength, *count, revision);
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool AddAccessAllowedAce(PACL acl, DWORD revision, DWORD mask, const void* sid) {
    return AddAccessAce(acl, revision, ACCESS_ALLOWED_ACE_TYPE, 0, mask, sid);
}

bool AddAccessAllowedAceEx(PACL acl, DWORD revision, DWORD flags, DWORD mask, const void* sid) {
    return AddAccessAce(acl, revision, ACCESS_ALLOWED_ACE_TYPE, flags, mask, sid);
}

bool AddAccessDeniedAceEx(PACL acl, DWORD revision, DWORD flags, DWORD mask, const void* sid) {
    return AddAccessAce(acl, revision, ACCESS_DENIED_ACE_TYPE, flags, mask, sid);
}

bool GetAce(const ACL* acl, DWORD index, void** ace) {
    if (!CheckedInUse(acl)) return false;
    if (ace == nullptr || index >= acl->AceCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    *ace = const_cast<BYTE*>(AclBytes(acl)) + OffsetOfAce(AclBytes(acl), index);
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool GetAclInformation(const ACL* acl, void* information, DWORD length, ACL_INFORMATION_CLASS infoClass) {
    const auto inUse = CheckedInUse(acl);
    if (!inUse) return false;
    if (information == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (infoClass == AclRevisionInformation) {
        if (length < sizeof(ACL_REVISION_INFORMATION)) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return false;
        }
        static_cast<ACL_REVISION_INFORMATION*>(information)->AclRevision = acl->AclRevision;
    } else if (infoClass == AclSizeInformation) {
        if (length < sizeof(ACL_SIZE_INFORMATION)) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return false;
        }
        auto* size = static_cast<ACL_SIZE_INFORMATION*>(information);
        size->AceCount = acl->AceCount;
        size->AclBytesInUse = static_cast<DWORD>(*inUse);
        size->AclBytesFree = static_cast<DWORD>(acl->AclSize - *inUse);
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    SetLastError(ERROR_SUCCESS);
    return true;
}

}  // namespace platform
