// Opening and creating files: CreateFileW and the file object behind a file
// handle.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/posix/file_internal.h"
#include "platform/posix/host_error.h"
#include "platform/posix/security_store.h"

namespace platform::posix::files {

FileObject::FileObject(int fd, std::wstring path, const FileId& id, const OpenMode& mode, bool directory)
    : fd_(fd), path_(std::move(path)), id_(id), mode_(mode), directory_(directory) {
    RegisterOpen(id_, &mode_);
}

FileObject::~FileObject() {
    UnregisterOpen(id_, &mode_);
    ::close(fd_);
}

void FileObject::NoteModified() {
    if (modified_) return;
    modified_ = true;
    const DWORD attributes = AttributesOfFd(fd_, false);
    if ((attributes & FILE_ATTRIBUTE_ARCHIVE) == 0) {
        StoreAttributesFd(fd_, (attributes & kStoredAttributes) | FILE_ATTRIBUTE_ARCHIVE);
    }
}

FileObject* AsFile(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto* file = dynamic_cast<FileObject*>(handle);
    if (file == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

namespace {

bool ValidDisposition(DWORD disposition) { return disposition >= CREATE_NEW && disposition <= TRUNCATE_EXISTING; }

int HostFlags(const OpenMode& mode) {
    if (mode.write) return (mode.read ? O_RDWR : O_WRONLY) | O_CLOEXEC;
    return O_RDONLY | O_CLOEXEC;
}

// Attributes a new or superseded file gets: those asked for, plus archive.
DWORD NewFileAttributes(DWORD flagsAndAttributes) {
    return (flagsAndAttributes & kStoredAttributes) | FILE_ATTRIBUTE_ARCHIVE;
}

std::unique_ptr<FileObject> Adopt(int fd, const Target& target, const OpenMode& mode, bool directory) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        SetLastError(ErrorFromErrno(error));
        return nullptr;
    }
    const FileId id{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return std::make_unique<FileObject>(fd, target.full, id, mode, directory);
}

std::unique_ptr<FileObject> OpenFolder(const Target& target, const Entry& entry, const OpenMode& mode,
                                       DWORD disposition, DWORD flagsAndAttributes) {
    if ((flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) == 0 ||
        (disposition != OPEN_EXISTING && disposition != OPEN_ALWAYS)) {
        Fail(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (ConflictsWithOpen(entry.id, mode)) {
        Fail(ERROR_SHARING_VIOLATION);
        return nullptr;
    }
    const int fd = ::open(target.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        Fail(ErrorForPath(errno, target.host));
        return nullptr;
    }
    return Adopt(fd, target, mode, true);
}

std::unique_ptr<FileObject> OpenExisting(const Target& target, const Entry& entry, const OpenMode& mode,
                                         DWORD disposition, DWORD flagsAndAttributes) {
    if (disposition == CREATE_NEW) {
        Fail(ERROR_FILE_EXISTS);
        return nullptr;
    }
    if (entry.directory) return OpenFolder(target, entry, mode, disposition, flagsAndAttributes);

    // The host lets root write anything, so read-only is checked here.
    const DWORD attributes = AttributesOf(target.host, false);
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    const bool supersede = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    if (readOnly && (mode.write || mode.remove || supersede)) {
        Fail(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // Replacing a hidden or system file needs the caller to say so.
    const DWORD guarded = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    if (disposition == CREATE_ALWAYS && (guarded & ~flagsAndAttributes) != 0) {
        Fail(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (ConflictsWithOpen(entry.id, mode)) {
        Fail(ERROR_SHARING_VIOLATION);
        return nullptr;
    }
    const int fd = ::open(target.host.c_str(), HostFlags(mode) | (supersede ? O_TRUNC : 0));
    if (fd < 0) {
        Fail(ErrorForPath(errno, target.host));
        return nullptr;
    }
    if (disposition == CREATE_ALWAYS) {
        StoreAttributesFd(fd, NewFileAttributes(flagsAndAttributes));
    } else if (disposition == TRUNCATE_EXISTING) {
        StoreAttributesFd(fd, (attributes & kStoredAttributes) | FILE_ATTRIBUTE_ARCHIVE);
    }
    return Adopt(fd, target, mode, false);
}

std::unique_ptr<FileObject> CreateNew(const Target& target, const OpenMode& mode, DWORD disposition,
                                      DWORD flagsAndAttributes) {
    if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
        Fail(MissingError(target.host));
        return nullptr;
    }
    const Entry parent = Examine(target.host.parent_path());
    if (!parent.exists || !parent.directory) {
        Fail(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    // Windows has no execute permission: every file may be a program, as a
    // placed program must be startable (the umask still applies).
    const int fd = ::open(target.host.c_str(), HostFlags(mode) | O_CREAT | O_EXCL, 0777);
    if (fd < 0) {
        Fail(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorForPath(errno, target.host));
        return nullptr;
    }
    StoreAttributesFd(fd, NewFileAttributes(flagsAndAttributes));
    security::InheritOnCreate(target.host, false);
    return Adopt(fd, target, mode, false);
}

}  // namespace

std::unique_ptr<FileObject> OpenFile(const Target& target, DWORD access, DWORD share, DWORD disposition,
                                     DWORD flagsAndAttributes, bool* existed) {
    if (!ValidDisposition(disposition)) {
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const OpenMode mode = ModeFor(access, share);
    if (disposition == TRUNCATE_EXISTING && !mode.write) {
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto guard = LockFiles();
    const Entry entry = Examine(target.host);
    if (entry.error != 0) {
        Fail(entry.error);
        return nullptr;
    }
    if (existed != nullptr) *existed = entry.exists;
    if (entry.exists) return OpenExisting(target, entry, mode, disposition, flagsAndAttributes);
    auto created = CreateNew(target, mode, disposition, flagsAndAttributes);
    if (created || disposition == CREATE_NEW || GetLastError() != ERROR_FILE_EXISTS) return created;
    // Another process created the file meanwhile: open it as an existing one.
    const Entry now = Examine(target.host);
    if (!now.exists) return nullptr;
    if (existed != nullptr) *existed = true;
    return OpenExisting(target, now, mode, disposition, flagsAndAttributes);
}

}  // namespace platform::posix::files

namespace platform {

using namespace posix::files;

HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                   DWORD flagsAndAttributes) {
    const auto target = Resolve(path, kMaxFileLength, faults::Operation::FileCreate);
    if (!target) return INVALID_HANDLE_VALUE;
    bool existed = false;
    auto file = OpenFile(*target, access, share, disposition, flagsAndAttributes, &existed);
    if (!file) return INVALID_HANDLE_VALUE;
    const bool reportExisting = existed && (disposition == OPEN_ALWAYS || disposition == CREATE_ALWAYS);
    SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return file.release();
}

}  // namespace platform
