// Security descriptors in both forms: absolute (header and pointers, what
// InitializeSecurityDescriptor makes) and self-relative (header with offsets,
// the parts following in one block: what files keep and GetFileSecurityW
// returns).

#include <cstring>

#include "platform/error.h"
#include "platform/posix/security_internal.h"
#include "platform/security.h"

namespace platform::posix::security {

namespace {

// Byte positions of the four offset fields in a self-relative header, after the revision byte and
// the control word at bytes 2 and 3.
constexpr std::size_t kOwnerOffset = 4;
constexpr std::size_t kGroupOffset = 8;
constexpr std::size_t kSaclOffset = 12;
constexpr std::size_t kDaclOffset = 16;

// SidLength returns 0 when no well-formed SID fits in `available` bytes; otherwise exactly that
// many bytes are copied.
std::optional<Bytes> CopySid(const BYTE* sid, std::size_t available) {
    const std::size_t length = SidLength(sid, available);
    if (length == 0) return std::nullopt;
    return Bytes(sid, sid + length);
}

// The whole ACL, its free room included, as the system copies it.
std::optional<Bytes> CopyAcl(const BYTE* acl, std::size_t available) {
    if (!AclBytesInUse(acl, available)) return std::nullopt;
    return Bytes(acl, acl + ReadWord(acl + 2));
}

// Reads one part of a descriptor: absent (offset or pointer null), the part,
// or a failure.
struct Part {
    // `failed` separates a malformed part from an absent one; a default Part{} means absent, which
    // is what a null offset or pointer gives.
    bool failed = false;
    std::optional<Bytes> bytes;
};

Part SidPart(const BYTE* sid, std::size_t available) {
    if (sid == nullptr) return {};
    auto copy = CopySid(sid, available);
    return copy ? Part{false, std::move(copy)} : Part{true, std::nullopt};
}

Part AclPart(const BYTE* acl, std::size_t available) {
    if (acl == nullptr) return {};
    auto copy = CopyAcl(acl, available);
    return copy ? Part{false, std::move(copy)} : Part{true, std::nullopt};
}

// Reads a self-relative descriptor of `size` bytes (kUnbounded when the
// caller's block has no known end).

// The descriptor with its parts, or the error of the first part that is not
// well formed.
std::optional<Descriptor> Assemble(Descriptor descriptor, const Part& ownerPart, const Part& groupPart,
                                   const Part& saclPart, const Part& daclPart, DWORD* error) {
    // Failures are checked SID parts first, so a bad owner and a bad DACL together report
    // ERROR_INVALID_SID; `error` is written only on failure.
    if (ownerPart.failed || groupPart.failed) {
        *error = ERROR_INVALID_SID;
        return std::nullopt;
    }
    if (saclPart.failed || daclPart.failed) {
        *error = ERROR_INVALID_ACL;
        return std::nullopt;
    }
    descriptor.owner = ownerPart.bytes;
    descriptor.group = groupPart.bytes;
    descriptor.sacl = saclPart.bytes;
    descriptor.dacl = daclPart.bytes;
    return descriptor;
}

std::optional<Descriptor> ReadSelfRelative(const BYTE* base, std::size_t size, DWORD* error) {
    // Maps a header field to a part's start and the bytes left after it. Offset 0 means absent. An
    // offset inside the header or past the end gives a non-null start with zero room, so the part
    // is read and fails rather than counting as absent: with size 40, an offset of 44 gives {base,
    // 0}.
    auto at = [&](std::size_t field) -> std::pair<const BYTE*, std::size_t> {
        const DWORD offset = ReadDword(base + field);
        if (offset == 0) return {nullptr, 0};
        if (offset < kSelfRelativeHeaderSize || offset >= size) return {base, 0};  // out of the block
        return {base + offset, size == kUnbounded ? kUnbounded : size - offset};
    };
    Descriptor descriptor;
    // The self-relative bit is dropped so Descriptor holds the control independent of form;
    // ToSelfRelative sets it again.
    descriptor.control = static_cast<WORD>(ReadWord(base + 2) & ~SE_SELF_RELATIVE);
    const auto [owner, ownerRoom] = at(kOwnerOffset);
    const auto [group, groupRoom] = at(kGroupOffset);
    const auto [sacl, saclRoom] = at(kSaclOffset);
    const auto [dacl, daclRoom] = at(kDaclOffset);
    const Part ownerPart = SidPart(owner, ownerRoom);
    const Part groupPart = SidPart(group, groupRoom);
    // A SACL or DACL offset is looked at only when its present bit is set; otherwise any value
    // there is ignored.
    const Part saclPart = (descriptor.control & kSaclPresent) != 0 ? AclPart(sacl, saclRoom) : Part{};
    const Part daclPart = descriptor.daclPresent() ? AclPart(dacl, daclRoom) : Part{};
    return Assemble(descriptor, ownerPart, groupPart, saclPart, daclPart, error);
}

std::optional<Descriptor> ReadAbsolute(const AbsoluteDescriptor& absolute, DWORD* error) {
    Descriptor descriptor;
    descriptor.control = absolute.Control;
    // Absolute pointers carry no extent, so SIDs are read unbounded and each ACL is bounded by its
    // own size word.
    const Part ownerPart = SidPart(static_cast<const BYTE*>(absolute.Owner), kUnbounded);
    const Part groupPart = SidPart(static_cast<const BYTE*>(absolute.Group), kUnbounded);
    auto aclPart = [](const ACL* acl) {
        const auto* bytes = reinterpret_cast<const BYTE*>(acl);
        return AclPart(bytes, bytes != nullptr ? ReadWord(bytes + 2) : 0);
    };
    const Part saclPart = (absolute.Control & kSaclPresent) != 0 ? aclPart(absolute.Sacl) : Part{};
    const Part daclPart = descriptor.daclPresent() ? aclPart(absolute.Dacl) : Part{};
    return Assemble(descriptor, ownerPart, groupPart, saclPart, daclPart, error);
}

}  // namespace

// Takes either form, chosen by the self-relative bit. A null pointer fails with
// ERROR_INVALID_SECURITY_DESCR, and the revision byte is checked before anything else is read.
std::optional<Descriptor> ReadDescriptor(const void* descriptor, DWORD* error) {
    const auto* bytes = static_cast<const BYTE*>(descriptor);
    if (bytes == nullptr) {
        *error = ERROR_INVALID_SECURITY_DESCR;
        return std::nullopt;
    }
    if (bytes[0] != SECURITY_DESCRIPTOR_REVISION) {
        *error = ERROR_UNKNOWN_REVISION;
        return std::nullopt;
    }
    if ((ReadWord(bytes + 2) & SE_SELF_RELATIVE) != 0) return ReadSelfRelative(bytes, kUnbounded, error);
    AbsoluteDescriptor absolute{};
    // The caller's block is copied into an AbsoluteDescriptor rather than cast, so its pointers
    // are read from a properly aligned object.
    std::memcpy(&absolute, descriptor, sizeof absolute);
    return ReadAbsolute(absolute, error);
}

// Unlike ReadDescriptor, every part is bounded by the span's size, and a block without the
// self-relative bit or shorter than a header is rejected; the error code is dropped.
std::optional<Descriptor> ParseSelfRelative(std::span<const BYTE> bytes) {
    if (bytes.size() < kSelfRelativeHeaderSize || bytes[0] != SECURITY_DESCRIPTOR_REVISION ||
        (ReadWord(bytes.data() + 2) & SE_SELF_RELATIVE) == 0) {
        return std::nullopt;
    }
    DWORD error = 0;
    return ReadSelfRelative(bytes.data(), bytes.size(), &error);
}

// Parts are laid out SACL, DACL, owner, group, each offset being the output size at the moment it
// is appended. With header size H and a 28-byte DACL and no SACL, the DACL gets offset H and the
// owner H+28. An absent part, or a present null DACL, leaves its offset 0.
Bytes ToSelfRelative(const Descriptor& descriptor) {
    Bytes out(kSelfRelativeHeaderSize, 0);
    out[0] = SECURITY_DESCRIPTOR_REVISION;
    WORD control = static_cast<WORD>(descriptor.control | SE_SELF_RELATIVE);
    // The SACL present bit follows whether a SACL is held, whatever the incoming control said.
    control = descriptor.sacl ? static_cast<WORD>(control | kSaclPresent) : static_cast<WORD>(control & ~kSaclPresent);
    WriteWord(out.data() + 2, control);
    auto append = [&](std::size_t field, const std::optional<Bytes>& part) {
        if (!part) return;
        WriteDword(out.data() + field, static_cast<DWORD>(out.size()));
        out.insert(out.end(), part->begin(), part->end());
    };
    append(kSaclOffset, descriptor.sacl);
    if (descriptor.daclPresent()) append(kDaclOffset, descriptor.dacl);
    append(kOwnerOffset, descriptor.owner);
    append(kGroupOffset, descriptor.group);
    return out;
}

}  // namespace platform::posix::security

namespace platform {

using namespace posix::security;

namespace {

// The settable control bits: auto-inherit request and state, and protection,
// of the DACL and the SACL.
constexpr SECURITY_DESCRIPTOR_CONTROL kSettableControl = 0x3F00;

// Sets the thread's last error and returns false, so callers can `return Fail(...)` in one step.
bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

bool Succeed() {
    SetLastError(ERROR_SUCCESS);
    return true;
}

// The header of a caller's descriptor when it has the known revision.
BYTE* Header(PSECURITY_DESCRIPTOR descriptor, DWORD* error) {
    auto* bytes = static_cast<BYTE*>(descriptor);
    if (bytes == nullptr) {
        *error = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    if (bytes[0] != SECURITY_DESCRIPTOR_REVISION) {
        *error = ERROR_UNKNOWN_REVISION;
        return nullptr;
    }
    return bytes;
}

}  // namespace

bool InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision) {
    // The caller's buffer must hold at least SECURITY_DESCRIPTOR_MIN_LENGTH bytes; it is zeroed
    // and then given an absolute header carrying only the revision.
    if (descriptor == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    if (revision != SECURITY_DESCRIPTOR_REVISION) return Fail(ERROR_UNKNOWN_REVISION);
    AbsoluteDescriptor absolute{};
    absolute.Revision = SECURITY_DESCRIPTOR_REVISION;
    std::memset(descriptor, 0, SECURITY_DESCRIPTOR_MIN_LENGTH);
    std::memcpy(descriptor, &absolute, sizeof absolute);
    return Succeed();
}

bool SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, bool present, PACL dacl, bool defaulted) {
    DWORD error = 0;
    if (Header(descriptor, &error) == nullptr) return Fail(error);
    AbsoluteDescriptor absolute{};
    std::memcpy(&absolute, descriptor, sizeof absolute);
    // Only an absolute descriptor can be changed here, since its parts are pointers; a
    // self-relative one is refused.
    if ((absolute.Control & SE_SELF_RELATIVE) != 0) return Fail(ERROR_INVALID_SECURITY_DESCR);
    if (present) {
        absolute.Control |= SE_DACL_PRESENT;
        // Only the pointer is stored. The ACL stays the caller's and must still be valid when the
        // descriptor is read, because ReadAbsolute copies it only then.
        absolute.Dacl = dacl;
        absolute.Control = defaulted ? static_cast<WORD>(absolute.Control | SE_DACL_DEFAULTED)
                                     : static_cast<WORD>(absolute.Control & ~SE_DACL_DEFAULTED);
    } else {
        // Clearing the present bit leaves the pointer and the defaulted bit as they were;
        // ReadAbsolute does not read the pointer while the bit is clear.
        absolute.Control = static_cast<WORD>(absolute.Control & ~SE_DACL_PRESENT);
    }
    std::memcpy(descriptor, &absolute, sizeof absolute);
    return Succeed();
}

bool SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID owner, bool defaulted) {
    DWORD error = 0;
    if (Header(descriptor, &error) == nullptr) return Fail(error);
    AbsoluteDescriptor absolute{};
    std::memcpy(&absolute, descriptor, sizeof absolute);
    if ((absolute.Control & SE_SELF_RELATIVE) != 0) return Fail(ERROR_INVALID_SECURITY_DESCR);
    absolute.Owner = owner;
    // Bit for the owner being defaulted, set or cleared in the same way as the DACL's defaulted
    // bit above.
    constexpr WORD kOwnerDefaulted = 0x0001;
    absolute.Control = defaulted ? static_cast<WORD>(absolute.Control | kOwnerDefaulted)
                                 : static_cast<WORD>(absolute.Control & ~kOwnerDefaulted);
    std::memcpy(descriptor, &absolute, sizeof absolute);
    return Succeed();
}

bool GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, bool* present, PACL* dacl, bool* defaulted) {
    DWORD error = 0;
    BYTE* bytes = Header(descriptor, &error);
    if (bytes == nullptr) return Fail(error);
    if (present == nullptr || dacl == nullptr || defaulted == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    const WORD control = ReadWord(bytes + 2);
    *present = (control & SE_DACL_PRESENT) != 0;
    // Without a DACL the other results are left as they were, as the system does.
    if (!*present) return Succeed();
    *defaulted = (control & SE_DACL_DEFAULTED) != 0;
    if ((control & SE_SELF_RELATIVE) != 0) {
        // The DACL offset field. The returned pointer points into the caller's block, so it stays
        // valid only as long as that block does.
        const DWORD offset = ReadDword(bytes + 16);
        *dacl = offset == 0 ? nullptr : reinterpret_cast<PACL>(bytes + offset);
    } else {
        AbsoluteDescriptor absolute{};
        std::memcpy(&absolute, descriptor, sizeof absolute);
        *dacl = absolute.Dacl;
    }
    return Succeed();
}

bool GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID* owner, bool* defaulted) {
    DWORD error = 0;
    BYTE* bytes = Header(descriptor, &error);
    if (bytes == nullptr) return Fail(error);
    if (owner == nullptr || defaulted == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    const WORD control = ReadWord(bytes + 2);
    *defaulted = (control & 0x0001) != 0;  // SE_OWNER_DEFAULTED
    if ((control & SE_SELF_RELATIVE) != 0) {
        // The owner offset field. An offset of 0 returns a null owner, which is the same answer as
        // an absolute descriptor without one.
        const DWORD offset = ReadDword(bytes + 4);
        *owner = offset == 0 ? nullptr : bytes + offset;
    } else {
        AbsoluteDescriptor absolute{};
        std::memcpy(&absolute, descriptor, sizeof absolute);
        *owner = absolute.Owner;
    }
    return Succeed();
}

bool GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR descriptor, SECURITY_DESCRIPTOR_CONTROL* control,
                                  DWORD* revision) {
    // The revision and control are written out even when the revision is unknown, and only then
    // does the call fail.
    if (descriptor == nullptr || control == nullptr || revision == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    const auto* bytes = static_cast<const BYTE*>(descriptor);
    *revision = bytes[0];
    *control = ReadWord(bytes + 2);
    if (bytes[0] != SECURITY_DESCRIPTOR_REVISION) return Fail(ERROR_UNKNOWN_REVISION);
    return Succeed();
}

bool SetSecurityDescriptorControl(PSECURITY_DESCRIPTOR descriptor, SECURITY_DESCRIPTOR_CONTROL mask,
                                  SECURITY_DESCRIPTOR_CONTROL bits) {
    DWORD error = 0;
    BYTE* bytes = Header(descriptor, &error);
    if (bytes == nullptr) return Fail(error);
    // A mask reaching outside the settable bits fails, and bits outside the mask are ignored. For
    // example, control 0x8004 with mask 0x1000 and bits 0x1000 becomes 0x9004. Only the control
    // word is touched, so either form is accepted.
    if ((mask & ~kSettableControl) != 0) return Fail(ERROR_INVALID_PARAMETER);
    const WORD control = ReadWord(bytes + 2);
    WriteWord(bytes + 2, static_cast<WORD>((control & ~mask) | (bits & mask)));
    return Succeed();
}

}  // namespace platform
