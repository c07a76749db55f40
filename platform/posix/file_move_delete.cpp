// Deleting and moving (renaming) files and folders. Attributes move with the
// file by nature: they live in its extended attributes.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/posix/file_internal.h"
#include "platform/text.h"

namespace platform {

using namespace posix::files;

namespace {

bool IsReadOnly(const Target& target, bool directory) {
    return (AttributesOf(target.host, directory) & FILE_ATTRIBUTE_READONLY) != 0;
}

// The host path of to with its last name as written: a rename that only
// changes the letter case of a name would otherwise find the old name.
fs::path AsWritten(const Target& to) {
    const PathElements elements = SplitPath(to.full);
    std::wstring name = elements.names.empty() ? std::wstring() : elements.names.back();
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
    return to.host.parent_path() / WideToUtf8(name);
}

void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Another volume: a file may be copied and its source deleted; a folder never.
bool MoveAcrossVolumes(const Target& from, const Target& to, const Entry& source, DWORD flags) {
    if ((flags & MOVEFILE_COPY_ALLOWED) == 0 || source.directory) return Fail(ERROR_NOT_SAME_DEVICE);
    if (!CopyOne(from, to, false)) return false;
    if (::unlink(from.host.c_str()) != 0) return Fail(ErrorForPath(errno, from.host));
    return true;
}

}  // namespace

bool DeleteFileW(const wchar_t* path) {
    const auto target = Resolve(path, kMaxFileLength, faults::Operation::FileDelete);
    if (!target) return false;
    auto guard = LockFiles();
    const Entry entry = Examine(target->host);
    if (entry.error != 0) return Fail(entry.error);
    if (!entry.exists) return Fail(MissingError(target->host));
    if (entry.directory || IsReadOnly(*target, false)) return Fail(ERROR_ACCESS_DENIED);
    if (!AllOpenShareDelete(entry.id)) return Fail(ERROR_SHARING_VIOLATION);
    // The name goes at once, also while handles that allow it stay open.
    if (::unlink(target->host.c_str()) != 0) return Fail(ErrorForPath(errno, target->host));
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool MoveFileExW(const wchar_t* from, const wchar_t* to, DWORD flags) {
    const auto source = Resolve(from, kMaxFileLength, faults::Operation::FileMove);
    if (!source) return false;
    const auto target = Resolve(to);
    if (!target) return false;
    auto guard = LockFiles();
    const Entry entry = Examine(source->host);
    if (entry.error != 0) return Fail(entry.error);
    if (!entry.exists) return Fail(MissingError(source->host));
    if (!AllOpenShareDelete(entry.id)) return Fail(ERROR_SHARING_VIOLATION);

    fs::path destination = target->host;
    const Entry existing = Examine(target->host);
    if (existing.error != 0) return Fail(existing.error);
    if (existing.exists && target->host == source->host) {
        destination = AsWritten(*target);
    } else if (existing.exists) {
        if ((flags & MOVEFILE_REPLACE_EXISTING) == 0) return Fail(ERROR_ALREADY_EXISTS);
        if (existing.directory || entry.directory || IsReadOnly(*target, false)) return Fail(ERROR_ACCESS_DENIED);
        if (!AllOpenShareDelete(existing.id)) return Fail(ERROR_SHARING_VIOLATION);
    } else {
        const Entry parent = Examine(target->host.parent_path());
        if (!parent.exists || !parent.directory) return Fail(ERROR_PATH_NOT_FOUND);
    }

    if (::rename(source->host.c_str(), destination.c_str()) != 0) {
        if (errno != EXDEV) return Fail(ErrorForPath(errno, destination));
        if (!MoveAcrossVolumes(*source, *target, entry, flags)) return false;
    }
    if ((flags & MOVEFILE_WRITE_THROUGH) != 0) SyncFolder(destination.parent_path());
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool MoveFileW(const wchar_t* from, const wchar_t* to) { return MoveFileExW(from, to, MOVEFILE_COPY_ALLOWED); }

}  // namespace platform
