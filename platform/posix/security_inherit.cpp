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
// inherit-only one), as the system does. Objects here carry no owner, so
// the effective part of a CREATOR OWNER or CREATOR GROUP entry is left out.

#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include "platform/posix/security_store.h"
#include "platform/posix/unique_fd.h"

namespace platform::posix::security {

namespace fs = std::filesystem;

namespace {

constexpr DWORD kGenericRead = 0x80000000u;
constexpr DWORD kGenericWrite = 0x40000000u;
constexpr DWORD kGenericExecute = 0x20000000u;
constexpr DWORD kGenericAll = 0x10000000u;
constexpr DWORD kGenericBits = kGenericRead | kGenericWrite | kGenericExecute | kGenericAll;
constexpr BYTE kInheritMarks = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

DWORD MapGenericFileRights(DWORD mask) {
    DWORD mapped = mask & ~kGenericBits;
    if ((mask & kGenericRead) != 0) mapped |= FILE_GENERIC_READ;
    if ((mask & kGenericWrite) != 0) mapped |= FILE_GENERIC_WRITE;
    if ((mask & kGenericExecute) != 0) mapped |= FILE_GENERIC_EXECUTE;
    if ((mask & kGenericAll) != 0) mapped |= FILE_ALL_ACCESS;
    return mapped;
}

bool IsCreatorSid(std::span<const BYTE> sid) {
    const std::string_view alias = AliasOfSid(sid);
    return alias == "CO" || alias == "CG";
}

Bytes WithFlagsAndMask(std::span<const BYTE> ace, BYTE flags, DWORD mask) {
    Bytes copy(ace.begin(), ace.end());
    copy[1] = flags;
    if (HasMaskAndSid(copy[0])) WriteDword(copy.data() + 4, mask);
    return copy;
}

// The entries one parent entry gives a new child, in order.
void InheritEntry(std::span<const BYTE> ace, bool container, std::vector<Bytes>& out) {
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
    const bool generic = (mask & kGenericBits) != 0;
    const BYTE passedFlags = static_cast<BYTE>((flags & kInheritMarks) | INHERITED_ACE);

    if (effective && passedOn && !generic && !creator) {
        out.push_back(WithFlagsAndMask(ace, passedFlags, mask));
        return;
    }
    if (effective && !creator) out.push_back(WithFlagsAndMask(ace, INHERITED_ACE, MapGenericFileRights(mask)));
    if (passedOn) out.push_back(WithFlagsAndMask(ace, static_cast<BYTE>(passedFlags | INHERIT_ONLY_ACE), mask));
}

// The access list of the root of a system drive on a fresh installation:
// Administrators and SYSTEM full control, Users read and execute, all
// inherited everywhere; Authenticated Users may change what lies below and
// create folders in the root itself.
Descriptor DefaultDriveRootDescriptor() {
    const BYTE everywhere = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    const DWORD modifyGeneric = DELETE | kGenericExecute | kGenericWrite | kGenericRead;
    const DWORD createFolders = 0x00000004;  // FILE_ADD_SUBDIRECTORY
    const DWORD readAndExecute = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
    Descriptor descriptor;
    descriptor.control = SE_DACL_PRESENT | SE_DACL_PROTECTED | SE_DACL_AUTO_INHERITED;
    descriptor.dacl = MakeAcl(ACL_REVISION, {
        MakeAce(ACCESS_ALLOWED_ACE_TYPE, everywhere, FILE_ALL_ACCESS, SidOfAlias("BA")),
        MakeAce(ACCESS_ALLOWED_ACE_TYPE, everywhere, FILE_ALL_ACCESS, SidOfAlias("SY")),
        MakeAce(ACCESS_ALLOWED_ACE_TYPE, everywhere, readAndExecute, SidOfAlias("BU")),
        MakeAce(ACCESS_ALLOWED_ACE_TYPE, everywhere | INHERIT_ONLY_ACE, modifyGeneric, SidOfAlias("AU")),
        MakeAce(ACCESS_ALLOWED_ACE_TYPE, 0, createFolders, SidOfAlias("AU")),
    });
    return descriptor;
}

}  // namespace

std::optional<Descriptor> InheritedDescriptor(const Descriptor& parent, bool container) {
    if (!parent.daclPresent() || !parent.dacl) return std::nullopt;
    std::vector<Bytes> aces;
    for (const auto& ace : AcesOf(*parent.dacl)) {
        if ((ace[1] & kInheritMarks) != 0) InheritEntry(ace, container, aces);
    }
    Descriptor child;
    child.control = SE_DACL_PRESENT | SE_DACL_AUTO_INHERITED;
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
    return InheritedDescriptor(*above, container);
}

void InheritOnCreate(int folderFd, const fs::path& folderHost, int entryFd, bool container) {
    std::optional<Descriptor> above;
    if (auto stored = ReadStoredFd(folderFd)) above = ParseSelfRelative(*stored);
    // A folder made outside the layer has the descriptor of the nearest
    // folder above it that has one.
    if (!above) above = EffectiveDescriptor(folderHost, true);
    if (!above) return;
    const auto inherited = InheritedDescriptor(*above, container);
    if (!inherited) return;
    // A file system without extended attributes keeps no security; the
    // creation itself has succeeded all the same.
    RestoreStoredFd(entryFd, ToSelfRelative(*inherited));
}

void EnsureDriveRootSecurity(const fs::path& driveFolder) {
    if (ReadStored(driveFolder)) return;
    WriteStored(driveFolder, ToSelfRelative(DefaultDriveRootDescriptor()));
}

void CreateFoldersInheriting(const fs::path& host) {
    std::error_code ec;
    const fs::path normal = host.lexically_normal();
    if (normal.empty() || fs::exists(normal, ec)) return;
    CreateFoldersInheriting(normal.parent_path());
    if (!fs::create_directory(normal, ec)) return;
    const int kFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    const UniqueFd parent(::open(normal.parent_path().c_str(), kFolder));
    const UniqueFd created(::open(normal.c_str(), kFolder));
    if (parent.valid() && created.valid()) InheritOnCreate(parent.get(), normal.parent_path(), created.get(), true);
}

}  // namespace platform::posix::security
