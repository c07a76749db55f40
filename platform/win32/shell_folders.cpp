// Special folders (CSIDL): the system's own.
#include "platform/shell.h"
#include "platform/win32/windows_api.h"

#include <shlobj.h>

namespace platform {

HRESULT SHGetFolderPathW(void* window, int csidl, void* token, DWORD flags, wchar_t* path) {
    if (path == nullptr) return E_INVALIDARG;
    return ::SHGetFolderPathW(static_cast<::HWND>(window), csidl, static_cast<::HANDLE>(token), flags, path);
}

}  // namespace platform
