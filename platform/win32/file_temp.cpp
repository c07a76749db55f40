// The user's temporary folder and unique temporary file names. The folder a
// name is made in is walked first and held (path_walk.h), and the file made
// is confirmed to lie in it.

#include "platform/file.h"
#include "platform/win32/file_internal.h"
#include "platform/win32/path_walk.h"

namespace platform {

DWORD GetTempPathW(DWORD bufferLength, wchar_t* buffer) {
    // Without a buffer only the size needed is asked for.
    const ::DWORD length = ::GetTempPathW(buffer == nullptr ? 0 : bufferLength, buffer);
    if (length == 0) return 0;
    ::SetLastError(buffer != nullptr && length < bufferLength ? ERROR_SUCCESS : ERROR_INSUFFICIENT_BUFFER);
    return length;
}

unsigned int GetTempFileNameW(const wchar_t* path, const wchar_t* prefix, unsigned int unique,
                              wchar_t* tempFileName) {
    if (tempFileName == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (win32::files::Refused(faults::Operation::TempFileName, path)) return 0;
    if (prefix == nullptr) prefix = L"";
    // With a number given the system only forms the name, checking the
    // folder's length as it does before making a file.
    const unsigned int formed = ::GetTempFileNameW(path, prefix, unique == 0 ? 1 : unique, tempFileName);
    if (formed == 0 || unique != 0) {
        if (formed != 0) ::SetLastError(ERROR_SUCCESS);
        return formed;
    }
    auto folder = win32::WalkedPath::ToFolder(path);
    if (!folder) {
        // The system's answer for a folder that is not there.
        const ::DWORD error = ::GetLastError();
        if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) ::SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    const unsigned int number = ::GetTempFileNameW(path, prefix, 0, tempFileName);
    if (number == 0 || !folder->ConfirmMade(tempFileName, true)) return 0;
    ::SetLastError(ERROR_SUCCESS);
    return number;
}

}  // namespace platform
