#include <string>

#include "platform/path.h"
#include "platform/win32/windows_api.h"

namespace platform {

// Asked again when the folder changed between learning its length and
// reading it. Empty when the system cannot say (the last error tells why).
std::wstring GetCurrentDirectory() {
    std::wstring folder;
    ::DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    while (needed != 0) {
        folder.resize(needed);
        const ::DWORD length = ::GetCurrentDirectoryW(needed, folder.data());
        if (length < needed) {
            folder.resize(length);
            return folder;
        }
        needed = length;
    }
    return {};
}

bool SetCurrentDirectoryW(const wchar_t* path) {
    if (path == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return ::SetCurrentDirectoryW(path) != FALSE;
}

}  // namespace platform
