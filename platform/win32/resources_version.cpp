// Version information of a file, through the system's version library,
// loaded from the system folder (platform/win32/system_libraries.h).
//
// The system asks for more room than the raw VS_VERSIONINFO: after the
// resource's bytes it keeps space of its own (a converted copy for the
// ANSI queries and a marker). The block begins with the resource exactly
// as stored and its root node's length counts only that part, so our
// VerQueryValueW, which bounds every read by the node lengths, reads the
// resource and ignores what follows.
#include "platform/error.h"
#include "platform/resources.h"
#include "platform/win32/system_libraries.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

constexpr const wchar_t* kVersionLibrary = L"version.dll";

}  // namespace

DWORD GetFileVersionInfoSizeW(const wchar_t* path, DWORD* handle) {
    static const win32::SystemFunction<decltype(&::GetFileVersionInfoSizeW)> size(kVersionLibrary,
                                                                                   "GetFileVersionInfoSizeW");
    if (handle != nullptr) *handle = 0;
    if (path == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto system = size.get();
    if (system == nullptr) return 0;
    ::DWORD ignored = 0;
    return system(path, &ignored);
}

bool GetFileVersionInfoW(const wchar_t* path, DWORD handle, DWORD length, void* data) {
    static const win32::SystemFunction<decltype(&::GetFileVersionInfoW)> read(kVersionLibrary, "GetFileVersionInfoW");
    if (path == nullptr || data == nullptr || length == 0) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const auto system = read.get();
    return system != nullptr && system(path, handle, length, data) != FALSE;
}

}  // namespace platform
