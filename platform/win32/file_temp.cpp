// The user's temporary folder and unique temporary file names.

#include "platform/file.h"
#include "platform/win32/file_internal.h"
#include "platform/win32/windows_api.h"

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
    const unsigned int number = ::GetTempFileNameW(path, prefix == nullptr ? L"" : prefix, unique, tempFileName);
    if (number != 0) ::SetLastError(ERROR_SUCCESS);
    return number;
}

}  // namespace platform
