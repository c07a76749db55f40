// Creating and removing folders.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/posix/access_enforce.h"
#include "platform/posix/file_internal.h"
#include "platform/posix/security_store.h"
#include "platform/posix/unique_fd.h"

namespace platform {

using namespace posix::files;

bool CreateDirectoryW(const wchar_t* path) {
    const auto target = Resolve(path, kMaxFolderLength, faults::Operation::FolderCreate);
    if (!target) return false;
    auto guard = LockFiles();
    const Entry entry = Examine(*target);
    if (entry.error != 0) return Fail(entry.error);
    if (entry.exists) return Fail(ERROR_ALREADY_EXISTS);
    if (!target->place.folderExists()) return Fail(ERROR_PATH_NOT_FOUND);
    if (!MayCreateIn(*target, true)) return false;
    // mkdirat never follows a link that appeared at the name.
    if (::mkdirat(target->place.folderFd(), target->place.name.c_str(), 0777) != 0) {
        return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorForPath(errno, *target));
    }
    // The new folder's descriptor is written through the folder just made,
    // never through its name again.
    const posix::UniqueFd created(
        ::openat(target->place.folderFd(), target->place.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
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
    if ((AttributesOf(*target, true) & FILE_ATTRIBUTE_READONLY) != 0) return Fail(ERROR_ACCESS_DENIED);
    if (!MayDelete(*target)) return false;
    if (!AllOpenShareDelete(entry.id)) return Fail(ERROR_SHARING_VIOLATION);
    if (::unlinkat(target->place.folderFd(), target->place.name.c_str(), AT_REMOVEDIR) != 0) {
        return Fail(ErrorForPath(errno, *target));
    }
    SetLastError(ERROR_SUCCESS);
    return true;
}

}  // namespace platform
