#include "platform/posix/access_check.h"

#include <sys/stat.h>

#include "platform/posix/security_store.h"

namespace platform::posix::security {

namespace fs = std::filesystem;

namespace {

constexpr DWORD kEverything = FILE_ALL_ACCESS | WRITE_DAC | WRITE_OWNER;

bool Matches(std::span<const BYTE> sid, BYTE type, const AccessToken& token, bool isOwner) {
    if (AliasOfSid(sid) == "OW") return isOwner;
    return type == ACCESS_DENIED_ACE_TYPE ? token.HasForDeny(sid) : token.Has(sid);
}

}  // namespace

DWORD MapGenericFileRights(DWORD mask) {
    DWORD mapped = mask & ~kGenericBits;
    if ((mask & kGenericRead) != 0) mapped |= FILE_GENERIC_READ;
    if ((mask & kGenericWrite) != 0) mapped |= FILE_GENERIC_WRITE;
    if ((mask & kGenericExecute) != 0) mapped |= FILE_GENERIC_EXECUTE;
    if ((mask & kGenericAll) != 0) mapped |= FILE_ALL_ACCESS;
    return mapped;
}

Bytes OwnerOf(const std::optional<Descriptor>& descriptor) {
    if (descriptor && descriptor->owner) return *descriptor->owner;
    return SidOfAlias("BA");
}

DWORD GrantedRights(const Descriptor& descriptor, const AccessToken& token) {
    if (!descriptor.daclPresent() || !descriptor.dacl) return kEverything;
    const Bytes owner = OwnerOf(descriptor);
    const bool isOwner = token.Has(owner);
    const auto aces = AcesOf(*descriptor.dacl);
    bool ownerRightsListed = false;
    for (const auto& ace : aces) {
        if (HasMaskAndSid(ace[0]) && (ace[1] & INHERIT_ONLY_ACE) == 0 && AliasOfSid(AceSid(ace)) == "OW") {
            ownerRightsListed = true;
        }
    }
    DWORD granted = isOwner && !ownerRightsListed ? READ_CONTROL | WRITE_DAC : 0;
    DWORD denied = 0;
    for (const auto& ace : aces) {
        const BYTE type = ace[0];
        if ((type != ACCESS_ALLOWED_ACE_TYPE && type != ACCESS_DENIED_ACE_TYPE) || (ace[1] & INHERIT_ONLY_ACE) != 0) {
            continue;
        }
        if (!Matches(AceSid(ace), type, token, isOwner)) continue;
        const DWORD mask = MapGenericFileRights(ReadDword(ace.data() + 4)) & kEverything;
        if (type == ACCESS_ALLOWED_ACE_TYPE) {
            granted |= mask & ~denied;
        } else {
            denied |= mask & ~granted;
        }
    }
    return granted;
}

EntryAccess AccessOf(const fs::path& host, const AccessToken& token) {
    EntryAccess access;
    struct stat st {};
    if (::lstat(host.c_str(), &st) != 0) return access;
    access.exists = true;
    access.directory = S_ISDIR(st.st_mode);
    const auto descriptor = EffectiveDescriptor(host, access.directory);
    access.owner = OwnerOf(descriptor);
    access.own = descriptor ? GrantedRights(*descriptor, token) : kEverything;
    fs::path normal = host.lexically_normal();
    if (normal.filename().empty()) normal = normal.parent_path();
    if (const auto above = EffectiveDescriptor(normal.parent_path(), true)) access.folder = GrantedRights(*above, token);
    return access;
}

}  // namespace platform::posix::security
