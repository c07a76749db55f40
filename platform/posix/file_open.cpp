// Opening and creating files: CreateFileW and the file object behind a file
// handle.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/posix/access_enforce.h"
#include "platform/posix/file_internal.h"
#include "platform/posix/host_entry.h"
#include "platform/posix/host_error.h"
#include "platform/posix/image_lock.h"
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

std::unique_ptr<FileObject> Adopt(UniqueFd fd, const Target& target, const FileId& id, const OpenMode& mode,
                                  bool directory) {
    return std::make_unique<FileObject>(fd.release(), target.full, id, mode, directory);
}

// The host's mode of a new file: Windows has no execute permission, so only a
// file named as a program gets one (the umask still applies).
mode_t NewFileMode(const Target& target) { return IsProgramName(target.place.name) ? 0777 : 0666; }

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
    UniqueFd fd = OpenTarget(target, O_RDONLY | O_DIRECTORY);
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
        Fail(ErrorForPath(errno, target));
        return nullptr;
    }
    return Adopt(std::move(fd), target, IdOf(st), mode, true);
}

// The file is opened first and every check made on the descriptor: what was
// examined by name may have been swapped since.
std::unique_ptr<FileObject> OpenExisting(const Target& target, const Entry& entry, DWORD access, const OpenMode& mode,
                                         DWORD disposition, DWORD flagsAndAttributes) {
    if (disposition == CREATE_NEW) {
        Fail(ERROR_FILE_EXISTS);
        return nullptr;
    }
    // Replacing the contents writes them, whatever access was asked for.
    const bool overwrite = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    if (!MayOpen(target, access | (overwrite ? GENERIC_WRITE : 0))) return nullptr;
    if (entry.directory) return OpenFolder(target, entry, mode, disposition, flagsAndAttributes);

    UniqueFd fd = OpenTarget(target, HostFlags(mode));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
        Fail(ErrorForPath(errno, target));
        return nullptr;
    }
    // The host lets root write anything, so read-only is checked here.
    const DWORD attributes = AttributesOfFd(fd.get(), false);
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
    const FileId id = IdOf(st);
    // A program that runs or a library that is loaded cannot be written.
    if (ConflictsWithOpen(id, mode) || ((mode.write || supersede) && posix::IsImageInUse(fd.get()))) {
        Fail(ERROR_SHARING_VIOLATION);
        return nullptr;
    }
    // The file is written into, never deleted and made anew: a name that is
    // replaced keeps its identity (and cannot be swapped for a link).
    if (supersede && S_ISREG(st.st_mode) && ::ftruncate(fd.get(), 0) != 0) {
        Fail(ErrorForPath(errno, target));
        return nullptr;
    }
    if (disposition == CREATE_ALWAYS) {
        StoreAttributesFd(fd.get(), NewFileAttributes(flagsAndAttributes));
    } else if (disposition == TRUNCATE_EXISTING) {
        StoreAttributesFd(fd.get(), (attributes & kStoredAttributes) | FILE_ATTRIBUTE_ARCHIVE);
    }
    return Adopt(std::move(fd), target, id, mode, false);
}

std::unique_ptr<FileObject> CreateNew(const Target& target, const OpenMode& mode, DWORD disposition,
                                      DWORD flagsAndAttributes) {
    if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
        Fail(MissingError(target));
        return nullptr;
    }
    if (!target.place.folderExists()) {
        Fail(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    if (!MayCreateIn(target, false)) return nullptr;
    // O_EXCL: whatever appeared at the name meanwhile (a link among it) is
    // never followed nor opened.
    const int flags = HostFlags(mode) | O_CREAT | O_EXCL | target.place.noFollow();
    UniqueFd fd(::openat(target.place.folderFd(), target.place.name.c_str(), flags, NewFileMode(target)));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
        Fail(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorForPath(errno, target));
        return nullptr;
    }
    StoreAttributesFd(fd.get(), NewFileAttributes(flagsAndAttributes));
    security::InheritOnCreate(target.place.folderFd(), target.host.parent_path(), fd.get(), false);
    return Adopt(std::move(fd), target, IdOf(st), mode, false);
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
    const Entry entry = Examine(target);
    if (entry.error != 0) {
        Fail(entry.error);
        return nullptr;
    }
    if (existed != nullptr) *existed = entry.exists;
    if (entry.exists) return OpenExisting(target, entry, access, mode, disposition, flagsAndAttributes);
    auto created = CreateNew(target, mode, disposition, flagsAndAttributes);
    if (created || disposition == CREATE_NEW || GetLastError() != ERROR_FILE_EXISTS) return created;
    // Another process created the file meanwhile: open it as an existing one.
    const Entry now = Examine(target);
    if (now.error != 0) {
        Fail(now.error);
        return nullptr;
    }
    if (!now.exists) return nullptr;
    if (existed != nullptr) *existed = true;
    return OpenExisting(target, now, access, mode, disposition, flagsAndAttributes);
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
