// Inheritance of access entries when a file or folder is created, and the
// default access list of the system drive's root.
//
// For each inheritable entry of the folder's DACL:
//   - a file receives the entries marked OI, as plain effective entries;
//   - a folder receives the entries marked CI as effective entries, passed on
//     further with their OI/CI marks unless NP stops them; entries marked OI
//     only are passed on as inherit-only (unless NP);
//   - every received entry is marked INHERITED_ACE and the child's DACL is
//     auto-inherited.
// An effective entry holds specific rights: generic rights are mapped to the
// file rights, and an entry that is both effective and passed on with
// generic rights becomes two (the mapped effective one, then the generic
// inherit-only one), as the system does. The new entry's owner is the
// creator's (Administrators for the elevated administrator, the user's own
// SID for a standard user); the effective part of a CREATOR OWNER entry is
// given to that owner. Objects carry no primary group, so the effective part
// of a CREATOR GROUP entry is left out.

#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include "platform/posix/access_check.h"
#include "platform/posix/access_token.h"
#include "platform/posix/security_store.h"
#include "platform/posix/unique_fd.h"

namespace platform::posix::security {

namespace fs = std::filesystem;

namespace {

constexpr BYTE kInheritMarks = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

// CREATOR OWNER or CREATOR GROUP.
bool IsCreatorSid(std::span<const BYTE> sid) {
    const std::string_view alias = AliasOfSid(sid);
    return alias == "CO" || alias == "CG";
}

// The effective entry a CREATOR OWNER entry gives the new entry's owner.
Bytes ForOwner(std::span<const BYTE> ace, DWORD mask, std::span<const BYTE> owner) {
    return MakeAce(ace[0], INHERITED_ACE, mask, owner);
}

Bytes WithFlagsAndMask(std::span<const BYTE> ace, BYTE flags, DWORD mask) {
    Bytes copy(ace.begin(), ace.end());
    copy[1] = flags;
    if (HasMaskAndSid(copy[0])) WriteDword(copy.data() + 4, mask);
    return copy;
}

// The entries one parent entry gives a new child, in order.
void InheritEntry(std::span<const BYTE> ace, bool container, std::span<const BYTE> owner, std::vector<Bytes>& out) {
    const BYTE flags = ace[1];
    const bool objectInherit = (flags & OBJECT_INHERIT_ACE) != 0;
    const bool containerInherit = (flags & CONTAINER_INHERIT_ACE) != 0;
    const bool noPropagate = (flags & NO_PROPAGATE_INHERIT_ACE) != 0;
    const bool effective = container ? containerInherit : objectInherit;
    const bool passedOn = container && !noPropagate && (objectInherit || containerInherit);
    if (!effective && !passedOn) return;

    const bool typed = HasMaskAndSid(ace[0]);
    const DWORD mask = typed ? ReadDword(ace.data() + 4) : 0;
    const bool creator = typed && IsCreatorSid(AceSid(ace));
    const bool creatorOwner = creator && AliasOfSid(AceSid(ace)) == "CO";
    const bool generic = (mask & kGenericBits) != 0;
    const BYTE passedFlags = static_cast<BYTE>((flags & kInheritMarks) | INHERITED_ACE);

    if (effective && passedOn && !generic && !creator) {
        out.push_back(WithFlagsAndMask(ace, passedFlags, mask));
        return;
    }
    if (effective && !creator) out.push_back(WithFlagsAndMask(ace, INHERITED_ACE, MapGenericFileRights(mask)));
    if (effective && creatorOwner) out.push_back(ForOwner(ace, MapGenericFileRights(mask), owner));
    if (passedOn) out.push_back(WithFlagsAndMask(ace, static_cast<BYTE>(passedFlags | INHERIT_ONLY_ACE), mask));
}

// A protected list was set on purpose; an inherited one only followed its folder.
bool HasListOfItsOwn(const fs::path& host) {
    const auto stored = ReadStored(host);
    const auto parsed = stored ? ParseSelfRelative(*stored) : std::nullopt;
    return parsed && (parsed->control & SE_DACL_PROTECTED) != 0;
}

}  // namespace

std::optional<Descriptor> InheritedDescriptor(const Descriptor& parent, bool container, const Bytes& owner) {
    if (!parent.daclPresent() || !parent.dacl) return std::nullopt;
    std::vector<Bytes> aces;
    for (const auto& ace : AcesOf(*parent.dacl)) {
        if ((ace[1] & kInheritMarks) != 0) InheritEntry(ace, container, owner, aces);
    }
    Descriptor child;
    child.control = SE_DACL_PRESENT | SE_DACL_AUTO_INHERITED;
    child.owner = owner;
    child.dacl = MakeAcl(static_cast<BYTE>((*parent.dacl)[0]), aces);
    return child;
}

std::optional<Descriptor> EffectiveDescriptor(const fs::path& host, bool container) {
    if (auto stored = ReadStored(host)) {
        if (auto parsed = ParseSelfRelative(*stored)) return parsed;
    }
    fs::path normal = host.lexically_normal();
    if (normal.filename().empty() && normal.has_relative_path()) normal = normal.parent_path();  // "a/b/"
    const fs::path parent = normal.parent_path();
    if (parent.empty() || parent == normal) return std::nullopt;  // the host's root: nothing above
    const auto above = EffectiveDescriptor(parent, true);
    if (!above) return std::nullopt;
    // What the layer did not make, the administrator made.
    return InheritedDescriptor(*above, container, SidOfAlias("BA"));
}

// The descriptor of the folder a new entry is made in: its own, or, for a
// folder made outside the layer, that of the nearest folder above it that
// has one.
std::optional<Descriptor> FolderDescriptor(int folderFd, const fs::path& folderHost) {
    if (auto stored = ReadStoredFd(folderFd)) {
        if (auto parsed = ParseSelfRelative(*stored)) return parsed;
    }
    return EffectiveDescriptor(folderHost, true);
}

void InheritOnCreate(int folderFd, const fs::path& folderHost, int entryFd, bool container) {
    const auto above = FolderDescriptor(folderFd, folderHost);
    if (!above) return;
    const auto inherited = InheritedDescriptor(*above, container, ProcessOwnerSid());
    if (!inherited) return;
    // A file system without extended attributes keeps no security; the
    // creation itself has succeeded all the same.
    RestoreStoredFd(entryFd, ToSelfRelative(*inherited));
}

Descriptor DescriptorGivenAtCreation(int folderFd, const fs::path& folderHost, const Descriptor& given,
                                     bool container) {
    Descriptor created;
    created.owner = given.owner ? *given.owner : ProcessOwnerSid();
    created.group = given.group;
    const auto above = FolderDescriptor(folderFd, folderHost);
    const auto inherited = above ? InheritedDescriptor(*above, container, *created.owner) : std::nullopt;
    if (!given.daclPresent()) {
        if (inherited) {
            created.control = inherited->control;
            created.dacl = inherited->dacl;
        }
        return created;
    }
    const bool isProtected = (given.control & SE_DACL_PROTECTED) != 0;
    created.control = static_cast<WORD>(SE_DACL_PRESENT | (isProtected ? SE_DACL_PROTECTED : SE_DACL_AUTO_INHERITED));
    if (!given.dacl) return created;  // a null DACL stays one
    // The given entries are the object's own; unless the list is protected,
    // what the folder passes on follows them.
    std::vector<Bytes> aces;
    for (const auto& ace : AcesOf(*given.dacl)) {
        Bytes own(ace.begin(), ace.end());
        own[1] = static_cast<BYTE>(own[1] & ~INHERITED_ACE);
        aces.push_back(std::move(own));
    }
    if (!isProtected && inherited && inherited->dacl) {
        for (const auto& ace : AcesOf(*inherited->dacl)) aces.emplace_back(ace.begin(), ace.end());
    }
    created.dacl = MakeAcl(static_cast<BYTE>((*given.dacl)[0]), aces);
    return created;
}

void CreateFoldersInheriting(const fs::path& drive, const fs::path& host, bool rewrite) {
    std::error_code ec;
    const fs::path normal = host.lexically_normal();
    const fs::path root = drive.lexically_normal();
    if (normal.empty() || normal == normal.parent_path()) return;
    const bool existed = fs::exists(normal, ec);
    if (existed && (!rewrite || normal == root)) return;
    if (normal != root) CreateFoldersInheriting(root, normal.parent_path(), rewrite);
    if (!existed && !fs::create_directory(normal, ec)) return;
    if (existed && HasListOfItsOwn(normal)) return;
    if (normal == root) return;
    const UniqueFd created(::open(normal.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!created.valid()) return;
    // Folders of the machine's layout belong to whoever owns the folder above.
    const auto above = EffectiveDescriptor(normal.parent_path(), true);
    if (!above) return;
    const auto inherited = InheritedDescriptor(*above, true, OwnerOf(above));
    if (inherited) RestoreStoredFd(created.get(), ToSelfRelative(*inherited));
}

}  // namespace platform::posix::security
