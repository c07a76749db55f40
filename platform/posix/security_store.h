// Security descriptors kept with files and folders: the self-relative bytes
// in the extended attribute user.windows.security, inheritance from the
// folder when a file or folder is created.
//
// A file or folder without a stored descriptor (made outside the layer) has
// the one it would have received on creation: inherited from the nearest
// folder above it that has one. None at all means no DACL.
#pragma once

#include <filesystem>
#include <optional>
#include <span>

#include "platform/posix/security_internal.h"

namespace platform::posix::security {

// The stored descriptor's bytes; nullopt when there are none.
std::optional<Bytes> ReadStored(const std::filesystem::path& host);
std::optional<Bytes> ReadStoredFd(int fd);
// False with errno set.
bool WriteStored(const std::filesystem::path& host, std::span<const BYTE> bytes);
// Puts back what ReadStoredFd returned (removing the attribute for nullopt).
bool RestoreStoredFd(int fd, const std::optional<Bytes>& stored);

// The descriptor in effect for a host file or folder; nullopt: none.
std::optional<Descriptor> EffectiveDescriptor(const std::filesystem::path& host, bool container);

// What a new child of a folder with this descriptor receives: the
// inheritable entries, marked inherited, with an auto-inherited DACL, and
// the owner given (to whom CREATOR OWNER entries pass). nullopt when the
// folder has no DACL to inherit from.
std::optional<Descriptor> InheritedDescriptor(const Descriptor& parent, bool container, const Bytes& owner);

// Gives a file or folder just created the descriptor inherited from its
// folder, through descriptors: the folder's (folderFd, at folderHost) and the
// new entry's (entryFd), so that no name is looked up again between the
// creation and the write. Nothing is stored when there is nothing to inherit.
// The owner is the process token's (see access_token.h).
void InheritOnCreate(int folderFd, const std::filesystem::path& folderHost, int entryFd, bool container);

// What a file or folder created with a descriptor (CreateDirectoryW's
// security attributes) receives: the given owner (else the creator's) and
// entries; unless the given list is protected, followed by what its folder
// (folderFd, at folderHost) passes on. Without a DACL given, the inherited
// one.
Descriptor DescriptorGivenAtCreation(int folderFd, const std::filesystem::path& folderHost, const Descriptor& given,
                                     bool container);

// Creates the missing folders of host below the drive folder one by one,
// each inheriting from the one above and owned as it (the machine's default
// layout). With rewrite, existing folders on the way get the inherited list
// again, unless they have a protected list of their own. Only host calls:
// safe while the machine's settings are locked.
void CreateFoldersInheriting(const std::filesystem::path& drive, const std::filesystem::path& host, bool rewrite);

}  // namespace platform::posix::security
