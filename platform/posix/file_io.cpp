// Reading, writing, positioning and examining open files.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/posix/file_internal.h"
#include "platform/posix/host_error.h"

namespace platform {

using namespace posix::files;

namespace {

// A handle that may do data transfer: a file (not a folder) opened with the
// right asked for.
FileObject* DataFile(HANDLE handle, bool write) {
    // AsFile has already set ERROR_INVALID_HANDLE when it returns null.
    FileObject* file = AsFile(handle);
    if (file == nullptr) return nullptr;
    // Folders never transfer data. The right asked for is checked against the mode fixed when the
    // handle was opened.
    if (file->directory() || !(write ? file->mode().write : file->mode().read)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return file;
}

bool HostStat(const FileObject& file, struct stat& st) {
    if (::fstat(file.fd(), &st) == 0) return true;
    return posix::FailFromErrno();
}

DWORD High(std::uint64_t value) { return static_cast<DWORD>(value >> 32); }
DWORD Low(std::uint64_t value) { return static_cast<DWORD>(value & 0xFFFFFFFFu); }

}  // namespace

bool ReadFile(HANDLE handle, void* buffer, DWORD toRead, DWORD* read) {
    // The count is zeroed first, so every failure before any data moves reports 0.
    if (read != nullptr) *read = 0;
    FileObject* file = DataFile(handle, false);
    if (file == nullptr) return false;
    // The fault rule is consulted after the handle check and before the parameter check.
    if (faults::ShouldFail(faults::Operation::FileRead, file->path())) return false;
    if (buffer == nullptr && toRead != 0) return Fail(ERROR_INVALID_PARAMETER);
    auto* bytes = static_cast<char*>(buffer);
    DWORD done = 0;
    // read may return fewer bytes than asked, so the loop continues until toRead bytes are done or
    // the end of the file. Example: toRead 100 with 60 bytes left gives done 60 and success.
    while (done < toRead) {
        const ssize_t got = ::read(file->fd(), bytes + done, toRead - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            // On a host error, the bytes already read are still reported.
            if (read != nullptr) *read = done;
            return posix::FailFromErrno();
        }
        if (got == 0) break;  // end of file
        // got is at most toRead - done, so the cast to DWORD cannot overflow.
        done += static_cast<DWORD>(got);
    }
    if (read != nullptr) *read = done;
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool WriteFile(HANDLE handle, const void* buffer, DWORD toWrite, DWORD* written) {
    if (written != nullptr) *written = 0;
    FileObject* file = DataFile(handle, true);
    if (file == nullptr) return false;
    if (faults::ShouldFail(faults::Operation::FileWrite, file->path())) return false;
    if (buffer == nullptr && toWrite != 0) return Fail(ERROR_INVALID_PARAMETER);
    const auto* bytes = static_cast<const char*>(buffer);
    DWORD done = 0;
    // write may also be partial, so the loop writes until all toWrite bytes are done; EINTR is
    // retried.
    while (done < toWrite) {
        const ssize_t put = ::write(file->fd(), bytes + done, toWrite - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            if (written != nullptr) *written = done;
            return posix::FailFromErrno();
        }
        done += static_cast<DWORD>(put);
    }
    if (written != nullptr) *written = done;
    // Only a write of at least one byte counts as a change. NoteModified sets the archive
    // attribute once per handle.
    if (toWrite != 0) file->NoteModified();
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool SetFilePointerEx(HANDLE handle, std::int64_t distance, std::int64_t* newPosition, DWORD method) {
    FileObject* file = AsFile(handle);
    if (file == nullptr) return false;
    int whence = SEEK_SET;
    switch (method) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: return Fail(ERROR_INVALID_PARAMETER);
    }
    // The current position is saved so that a seek that fails the checks can be put back.
    const off_t current = ::lseek(file->fd(), 0, SEEK_CUR);
    // For FILE_END, this lseek already moves the position to the end, which is why the failure
    // paths restore the current position.
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? current : ::lseek(file->fd(), 0, SEEK_END);
    if (current < 0 || base < 0) {
        if (current >= 0) ::lseek(file->fd(), current, SEEK_SET);
        return posix::FailFromErrno();
    }
    // The new position must lie between 0 and the largest off_t. Example: base 10 with distance
    // -20 gives -10, so ERROR_NEGATIVE_SEEK is returned and the position is restored.
    if ((distance < 0 && base + distance < 0) ||
        (distance > 0 && base > std::numeric_limits<off_t>::max() - distance)) {
        ::lseek(file->fd(), current, SEEK_SET);
        return Fail(ERROR_NEGATIVE_SEEK);
    }
    const off_t position = ::lseek(file->fd(), base + distance, SEEK_SET);
    if (position < 0) return posix::FailFromErrno();
    if (newPosition != nullptr) *newPosition = position;
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool GetFileSizeEx(HANDLE handle, std::int64_t* size) {
    FileObject* file = AsFile(handle);
    if (file == nullptr) return false;
    if (size == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    struct stat st {};
    if (!HostStat(*file, st)) return false;
    *size = file->directory() ? 0 : st.st_size;
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool FlushFileBuffers(HANDLE handle) {
    // Flushing needs write access, as writing does.
    FileObject* file = DataFile(handle, true);
    if (file == nullptr) return false;
    if (faults::ShouldFail(faults::Operation::FileFlush, file->path())) return false;
    if (::fsync(file->fd()) != 0) return posix::FailFromErrno();
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool SetEndOfFile(HANDLE handle) {
    FileObject* file = DataFile(handle, true);
    if (file == nullptr) return false;
    // The file ends at the current position, whether that shortens or lengthens it. Example:
    // position 50 in a 200-byte file leaves 50 bytes.
    const off_t position = ::lseek(file->fd(), 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(file->fd(), position) != 0) return posix::FailFromErrno();
    file->NoteModified();
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool GetFileInformationByHandle(HANDLE handle, BY_HANDLE_FILE_INFORMATION* information) {
    FileObject* file = AsFile(handle);
    if (file == nullptr) return false;
    if (information == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    struct stat st {};
    if (!HostStat(*file, st)) return false;
    const auto size = file->directory() ? 0 : static_cast<std::uint64_t>(st.st_size);
    const auto device = static_cast<std::uint64_t>(st.st_dev);
    const auto inode = static_cast<std::uint64_t>(st.st_ino);
    information->dwFileAttributes = AttributesOfFd(file->fd(), file->directory());
    // The serial number folds the whole device number into 32 bits.
    information->dwVolumeSerialNumber = Low(device) ^ High(device);
    // High and Low split a 64-bit value into two DWORDs. Example: a size of 0x140000000 gives high
    // 1 and low 0x40000000.
    information->nFileSizeHigh = High(size);
    information->nFileSizeLow = Low(size);
    information->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
    information->nFileIndexHigh = High(inode);
    // The inode serves as the file index. Together with the volume serial number, it identifies
    // the file as FileId does.
    information->nFileIndexLow = Low(inode);
    SetLastError(ERROR_SUCCESS);
    return true;
}

}  // namespace platform
