// Creating and removing folders.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/posix/access_enforce.h"
#include "platform/posix/file_internal.h"
#include "platform/posix/security_store.h"
#include "platform/posix/unique_fd.h"
#include "platform/security.h"

namespace platform {

using namespace posix::files;

namespace {

// Opens a folder by its name alone. O_NOFOLLOW makes a link at that name fail instead of being
// entered, and O_DIRECTORY refuses anything that is not a folder.
constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Makes the folder under a name of its own beside the target, gives it the
// descriptor, then renames it into place without replacing anything: nobody
// ever finds the folder at its name with another list. False with the last
// error set.
bool CreateWithDescriptor(const Target& target, const posix::security::Descriptor& given) {
    // The staging name joins the process id with a counter that every thread shares. The counter
    // is atomic, so two threads never draw the same number: for target "logs", pid 412 and counter
    // 3, the name is ".logs.new-412-3".
    static std::atomic<unsigned> serial{0};
    const std::string staging = "." + target.place.name + ".new-" + std::to_string(::getpid()) + "-" +
                                std::to_string(serial++);
    const int folder = target.place.folderFd();
    if (::mkdirat(folder, staging.c_str(), 0777) != 0) return Fail(ErrorForPath(errno, target));
    // Every failure after mkdirat succeeded goes through here. It removes the staging folder, so a
    // failed call leaves nothing beside the target.
    const auto undo = [&](DWORD error) {
        ::unlinkat(folder, staging.c_str(), AT_REMOVEDIR);
        return Fail(error);
    };
    const posix::UniqueFd created(::openat(folder, staging.c_str(), kOpenFolder));
    if (!created.valid()) return undo(ErrorForPath(errno, target));
    // The stored descriptor combines the given one with what the parent folder passes on; the last
    // argument marks the new entry as a folder.
    const auto descriptor =
        posix::security::DescriptorGivenAtCreation(folder, target.host.parent_path(), given, /*container=*/true);
    // The descriptor is written through the open staging folder, not through its name.
    if (!posix::security::RestoreStoredFd(created.get(), posix::security::ToSelfRelative(descriptor))) {
        return undo(ErrorForPath(errno, target));
    }
    // If something took the name after the checks, RENAME_NOREPLACE fails with EEXIST. That
    // becomes ERROR_ALREADY_EXISTS, and the staging folder is removed.
    if (::renameat2(folder, staging.c_str(), folder, target.place.name.c_str(), RENAME_NOREPLACE) != 0) {
        return undo(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorForPath(errno, target));
    }
    return true;
}

}  // namespace

bool CreateDirectoryW(const wchar_t* path, const SECURITY_ATTRIBUTES* attributes) {
    std::optional<posix::security::Descriptor> given;
    // Only a non-null descriptor is read. Null attributes or a null descriptor take the path
    // below, which inherits from the parent.
    if (attributes != nullptr && attributes->lpSecurityDescriptor != nullptr) {
        DWORD error = 0;
        given = posix::security::ReadDescriptor(attributes->lpSecurityDescriptor, &error);
        // An unknown revision is reported as an invalid descriptor; any other read error passes
        // through unchanged.
        if (!given) return Fail(error == ERROR_UNKNOWN_REVISION ? ERROR_INVALID_SECURITY_DESCR : error);
    }
    const auto target = Resolve(path, kMaxFolderLength, faults::Operation::FolderCreate);
    if (!target) return false;
    // The lock is held until return, so the checks and mkdirat cannot interleave with other file
    // functions of this process.
    auto guard = LockFiles();
    const Entry entry = Examine(*target);
    if (entry.error != 0) return Fail(entry.error);
    if (entry.exists) return Fail(ERROR_ALREADY_EXISTS);
    // An existing entry is reported before a missing parent folder is checked.
    if (!target->place.folderExists()) return Fail(ERROR_PATH_NOT_FOUND);
    if (!MayCreateIn(*target, true)) return false;
    if (given) {
        if (!CreateWithDescriptor(*target, *given)) return false;
        SetLastError(ERROR_SUCCESS);
        return true;
    }
    // mkdirat never follows a link that appeared at the name.
    if (::mkdirat(target->place.folderFd(), target->place.name.c_str(), 0777) != 0) {
        return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorForPath(errno, *target));
    }
    // The new folder's descriptor is written through the folder just made,
    // never through its name again.
    const posix::UniqueFd created(::openat(target->place.folderFd(), target->place.name.c_str(), kOpenFolder));
    // If this open fails, the folder stays created without inherited security and the call still
    // succeeds.
    if (created.valid()) {
        posix::security::InheritOnCreate(target->place.folderFd(), target->host.parent_path(), created.get(), true);
    }
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool RemoveDirectoryW(const wchar_t* path) {
    const auto target = Resolve(path, kMaxFileLength, faults::Operation::FolderRemove);
    if (!target) return false;
    // A drive's root is never removed.
    if (SplitPath(target->full).names.empty()) return Fail(ERROR_ACCESS_DENIED);
    auto guard = LockFiles();
    const Entry entry = Examine(*target);
    if (entry.error != 0) return Fail(entry.error);
    if (!entry.exists) return Fail(MissingError(*target));
    if (!entry.directory) return Fail(ERROR_DIRECTORY);
    // A folder marked read-only is refused, whatever the host permissions allow.
    if ((AttributesOf(*target, true) & FILE_ATTRIBUTE_READONLY) != 0) return Fail(ERROR_ACCESS_DENIED);
    if (!MayDelete(*target)) return false;
    // This is checked under the lock against the examined entry's id, so only handles of this
    // process count.
    if (!AllOpenShareDelete(entry.id)) return Fail(ERROR_SHARING_VIOLATION);
    if (::unlinkat(target->place.folderFd(), target->place.name.c_str(), AT_REMOVEDIR) != 0) {
        return Fail(ErrorForPath(errno, *target));
    }
    SetLastError(ERROR_SUCCESS);
    return true;
}

}  // namespace platform
