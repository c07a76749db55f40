// Deleting and moving (renaming) files and folders. Attributes move with the
// file by nature: they live in its extended attributes. Every host call acts
// on a name relative to its folder's descriptor, so a link is never followed:
// unlinking or renaming a name touches the name, not what it points at.

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/posix/access_enforce.h"
#include "platform/posix/file_internal.h"
#include "platform/posix/host_entry.h"
#include "platform/text.h"

namespace platform {

using namespace posix::files;

namespace {

bool IsReadOnly(const Target& target, bool directory) {
    return (AttributesOf(target, directory) & FILE_ATTRIBUTE_READONLY) != 0;
}

// The name of to as written: a rename that only changes the letter case of a
// name would otherwise find the old name.
std::string AsWritten(const Target& to) {
    const PathElements elements = SplitPath(to.full);
    std::wstring name = elements.names.empty() ? std::wstring() : elements.names.back();
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
    return WideToUtf8(name);
}

void SyncFolder(const Target& target) {
    const posix::UniqueFd fd(::openat(target.place.folderFd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) ::fsync(fd.get());
}

bool Unlink(const Target& target, int flags) {
    return ::unlinkat(target.place.folderFd(), target.place.name.c_str(), flags) == 0;
}

// Another volume: a file may be copied and its source deleted; a folder never.
bool MoveAcrossVolumes(const Target& from, const Target& to, const Entry& source, DWORD flags) {
    if ((flags & MOVEFILE_COPY_ALLOWED) == 0 || source.directory) return Fail(ERROR_NOT_SAME_DEVICE);
    const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    if (!CopyOne(from, to, !replace)) {
        // A name taken meanwhile: the error a move reports for it.
        if (!replace && GetLastError() == ERROR_FILE_EXISTS) SetLastError(ERROR_ALREADY_EXISTS);
        return false;
    }
    if (!Unlink(from, 0)) return Fail(ErrorForPath(errno, from));
    return true;
}

// Renames without ever replacing what is at the new name, also when it
// appeared after the checks: RENAME_NOREPLACE, or for a file on a file system
// that refuses it, a second name given and the first taken away. False with
// errno set (EEXIST when the name is taken).
bool RenameNoReplace(int fromFolder, const char* fromName, int toFolder, const char* toName, bool directory) {
    if (::renameat2(fromFolder, fromName, toFolder, toName, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL) return false;
    // A folder cannot have a second name; the checks made before must do.
    if (directory) return ::renameat(fromFolder, fromName, toFolder, toName) == 0;
    if (::linkat(fromFolder, fromName, toFolder, toName, 0) != 0) return false;
    return ::unlinkat(fromFolder, fromName, 0) == 0;
}

bool Rename(const Target& from, int toFolder, const std::string& toName, bool directory, bool replace) {
    const int fromFolder = from.place.folderFd();
    const char* fromName = from.place.name.c_str();
    if (replace) return ::renameat(fromFolder, fromName, toFolder, toName.c_str()) == 0;
    return RenameNoReplace(fromFolder, fromName, toFolder, toName.c_str(), directory);
}

// A file moved to a program's name becomes runnable, as one created there.
void MakeRunnableIfProgram(const Target& to, const std::string& name, bool directory) {
    if (directory || !posix::IsProgramName(name)) return;
    Target moved = to;
    moved.place.name = name;
    const posix::UniqueFd fd = OpenTarget(moved, O_RDONLY);
    if (fd.valid()) posix::MakeRunnable(fd.get());
}

}  // namespace

bool DeleteFileW(const wchar_t* path) {
    const auto target = Resolve(path, kMaxFileLength, faults::Operation::FileDelete);
    if (!target) return false;
    auto guard = LockFiles();
    const Entry entry = Examine(*target);
    if (entry.error != 0) return Fail(entry.error);
    if (!entry.exists) return Fail(MissingError(*target));
    if (entry.directory || IsReadOnly(*target, false)) return Fail(ERROR_ACCESS_DENIED);
    if (!MayDelete(*target)) return false;
    if (!AllOpenShareDelete(entry.id)) return Fail(ERROR_SHARING_VIOLATION);
    // The name goes at once, also while handles that allow it stay open.
    if (!Unlink(*target, 0)) return Fail(ErrorForPath(errno, *target));
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool MoveFileExW(const wchar_t* from, const wchar_t* to, DWORD flags) {
    const auto source = Resolve(from, kMaxFileLength, faults::Operation::FileMove);
    if (!source) return false;
    // Deletion at the next restart: the machine never restarts.
    if (to == nullptr) {
        return Fail((flags & MOVEFILE_DELAY_UNTIL_REBOOT) != 0 ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
    }
    const auto target = Resolve(to);
    if (!target) return false;
    auto guard = LockFiles();
    const Entry entry = Examine(*source);
    if (entry.error != 0) return Fail(entry.error);
    if (!entry.exists) return Fail(MissingError(*source));
    if (!MayDelete(*source)) return false;
    if (!AllOpenShareDelete(entry.id)) return Fail(ERROR_SHARING_VIOLATION);

    const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    std::string destination = target->place.name;
    const Entry existing = Examine(*target);
    if (existing.error != 0) return Fail(existing.error);
    if (existing.exists && target->host == source->host) {
        destination = AsWritten(*target);
        if (destination == source->place.name) {  // onto itself: nothing to do
            SetLastError(ERROR_SUCCESS);
            return true;
        }
    } else if (existing.exists) {
        if (!replace) return Fail(ERROR_ALREADY_EXISTS);
        if (existing.directory || entry.directory || IsReadOnly(*target, false)) return Fail(ERROR_ACCESS_DENIED);
        if (!MayDelete(*target)) return false;
        if (!AllOpenShareDelete(existing.id)) return Fail(ERROR_SHARING_VIOLATION);
    } else if (!target->place.folderExists()) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }
    // The new name is an entry added to its folder, also within the same one.
    if (!MayCreateIn(*target, entry.directory)) return false;

    if (!Rename(*source, target->place.folderFd(), destination, entry.directory, replace)) {
        if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
        if (errno != EXDEV) return Fail(ErrorForPath(errno, *target));
        if (!MoveAcrossVolumes(*source, *target, entry, flags)) return false;
    }
    MakeRunnableIfProgram(*target, destination, entry.directory);
    if ((flags & MOVEFILE_WRITE_THROUGH) != 0) SyncFolder(*target);
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool MoveFileW(const wchar_t* from, const wchar_t* to) { return MoveFileExW(from, to, MOVEFILE_COPY_ALLOWED); }

}  // namespace platform
