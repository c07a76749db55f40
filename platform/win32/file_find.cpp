// Folder listings, each entry copied into the layer's structure.

#include <algorithm>

#include "platform/file.h"
#include "platform/win32/file_internal.h"
#include "platform/win32/windows_api.h"

namespace platform {

using win32::files::Fail;
using win32::files::Succeeded;

namespace {

// Resets the caller's structure, then copies only the attributes, the size and the name; the times
// and every other member stay zero.
void CopyEntry(const ::WIN32_FIND_DATAW& system, WIN32_FIND_DATAW& data) {
    data = WIN32_FIND_DATAW{};
    data.dwFileAttributes = system.dwFileAttributes;
    data.nFileSizeHigh = system.nFileSizeHigh;
    data.nFileSizeLow = system.nFileSizeLow;
    // Both hold MAX_PATH characters; the last one stays the terminator.
    const auto* end = std::find(system.cFileName, system.cFileName + MAX_PATH - 1, L'\0');
    std::copy(system.cFileName, end, data.cFileName);
}

// Both null and the invalid value count as no listing, so they fail with ERROR_INVALID_HANDLE
// before reaching the system.
bool IsFindHandle(HANDLE find) { return find != nullptr && find != win32::Ours(INVALID_HANDLE_VALUE); }

}  // namespace

HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* data) {
    if (pattern == nullptr || data == nullptr) {
        Fail(ERROR_INVALID_PARAMETER);
        return win32::Ours(INVALID_HANDLE_VALUE);
    }
    ::WIN32_FIND_DATAW system{};
    const ::HANDLE find = ::FindFirstFileW(pattern, &system);
    // On failure the system's handle value and error pass back unchanged, and data is not touched.
    if (find == INVALID_HANDLE_VALUE) return win32::Ours(find);
    CopyEntry(system, *data);
    ::SetLastError(ERROR_SUCCESS);
    return win32::Ours(find);
}

bool FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data) {
    if (!IsFindHandle(find)) return Fail(ERROR_INVALID_HANDLE);
    if (data == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    ::WIN32_FIND_DATAW system{};
    // When the listing is exhausted, the system returns false with its own error,
    // ERROR_NO_MORE_FILES, which is kept.
    if (::FindNextFileW(win32::Native(find), &system) == FALSE) return false;
    CopyEntry(system, *data);
    return Succeeded(true);
}

bool FindClose(HANDLE find) {
    // Rejected values never reach the system's FindClose.
    if (!IsFindHandle(find)) return Fail(ERROR_INVALID_HANDLE);
    return Succeeded(::FindClose(win32::Native(find)) != FALSE);
}

}  // namespace platform
