// Security descriptors kept with files and folders: the self-relative bytes
// in the extended attribute user.windows.security, inheritance from the
// folder when a file or folder is created, and the default access list of a
// new machine's drive C:.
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
// inheritable entries, marked inherited, with an auto-inherited DACL.
// nullopt when the folder has no DACL to inherit from.
std::optional<Descriptor> InheritedDescriptor(const Descriptor& parent, bool container);

// Gives a file or folder just created the descriptor inherited from its
// folder, through descriptors: the folder's (folderFd, at folderHost) and the
// new entry's (entryFd), so that no name is looked up again between the
// creation and the write. Nothing is stored when there is nothing to inherit.
void InheritOnCreate(int folderFd, const std::filesystem::path& folderHost, int entryFd, bool container);

// Stores the default access list of a system drive's root on the drive
// folder, unless it already has a descriptor.
void EnsureDriveRootSecurity(const std::filesystem::path& driveFolder);

// Creates the missing folders of host one by one, each inheriting from the
// one above (the machine's default layout). Only host calls: safe while the
// machine's settings are locked.
void CreateFoldersInheriting(const std::filesystem::path& host);

}  // namespace platform::posix::security
