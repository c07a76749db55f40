// Reading, writing, positioning and examining open files.

#include <cstdint>

#include "platform/file.h"
#include "platform/win32/file_internal.h"
#include "platform/win32/windows_api.h"

namespace platform {

using win32::files::Fail;
using win32::files::Succeeded;

namespace {

// Reads, writes and flushes are matched against the fault rules by the path their
// handle was opened by; a handle CreateFileW did not open has no rules.
bool RefusedOnFile(faults::Operation operation, HANDLE file) {
    // A handle with no remembered path has no rule that can apply, so the call goes ahead.
    const auto path = win32::files::OpenPathOf(file);
    return path && faults::ShouldFail(operation, *path);
}

}  // namespace

bool ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read) {
    // Zeroed first, so a refused or failing read reports zero bytes.
    if (read != nullptr) *read = 0;
    if (RefusedOnFile(faults::Operation::FileRead, file)) return false;
    // A null buffer is accepted only for a zero-byte read.
    if (buffer == nullptr && toRead != 0) return Fail(ERROR_INVALID_PARAMETER);
    // The count is always asked for: without overlapped I/O the system
    // requires it.
    ::DWORD done = 0;
    const bool ok = ::ReadFile(win32::Native(file), buffer, toRead, &done, nullptr) != FALSE;
    // The count is copied out whether or not the read succeeded.
    if (read != nullptr) *read = done;
    return Succeeded(ok);
}

bool WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written) {
    if (written != nullptr) *written = 0;
    // The rules are consulted before the buffer is checked, so a refused write fails even with
    // invalid arguments.
    if (RefusedOnFile(faults::Operation::FileWrite, file)) return false;
    if (buffer == nullptr && toWrite != 0) return Fail(ERROR_INVALID_PARAMETER);
    ::DWORD done = 0;
    const bool ok = ::WriteFile(win32::Native(file), buffer, toWrite, &done, nullptr) != FALSE;
    if (written != nullptr) *written = done;
    return Succeeded(ok);
}

// The method goes to the system unchanged. For example, distance -10 from the end of a 100-byte
// file moves to 90 and stores 90 in newPosition when one is given.
bool SetFilePointerEx(HANDLE file, std::int64_t distance, std::int64_t* newPosition, DWORD method) {
    LARGE_INTEGER move{};
    move.QuadPart = distance;
    LARGE_INTEGER position{};
    if (::SetFilePointerEx(win32::Native(file), move, &position, method) == FALSE) return false;
    if (newPosition != nullptr) *newPosition = position.QuadPart;
    return Succeeded(true);
}

bool GetFileSizeEx(HANDLE file, std::int64_t* size) {
    // A null size is refused before the handle is examined.
    if (size == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    LARGE_INTEGER value{};
    if (::GetFileSizeEx(win32::Native(file), &value) == FALSE) return false;
    *size = value.QuadPart;
    return Succeeded(true);
}

bool FlushFileBuffers(HANDLE file) {
    // Flushes consult the rules by the opening path, just as reads and writes do.
    if (RefusedOnFile(faults::Operation::FileFlush, file)) return false;
    return Succeeded(::FlushFileBuffers(win32::Native(file)) != FALSE);
}

// No fault rule is consulted here; the file is cut or extended at its current position.
bool SetEndOfFile(HANDLE file) { return Succeeded(::SetEndOfFile(win32::Native(file)) != FALSE); }

bool GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* information) {
    if (information == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    ::BY_HANDLE_FILE_INFORMATION system{};
    if (::GetFileInformationByHandle(win32::Native(file), &system) == FALSE) return false;
    // Only these members are copied. The size joins as high times 2^32 plus low, so high 1 and low
    // 16 mean 4294967312 bytes.
    information->dwFileAttributes = system.dwFileAttributes;
    information->dwVolumeSerialNumber = system.dwVolumeSerialNumber;
    information->nFileSizeHigh = system.nFileSizeHigh;
    information->nFileSizeLow = system.nFileSizeLow;
    information->nNumberOfLinks = system.nNumberOfLinks;
    information->nFileIndexHigh = system.nFileIndexHigh;
    information->nFileIndexLow = system.nFileIndexLow;
    return Succeeded(true);
}

}  // namespace platform
