// Windows attributes, straight from the system. They are set through the
// handle the path walk opened the entry by (path_walk.h): the system would
// set them on a link's target.

#include "platform/file.h"
#include "platform/win32/file_internal.h"
#include "platform/win32/path_walk.h"

namespace platform {

DWORD GetFileAttributesW(const wchar_t* path) {
    if (path == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const ::DWORD attributes = ::GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) ::SetLastError(ERROR_SUCCESS);
    return attributes;
}

bool SetFileAttributesW(const wchar_t* path, DWORD attributes) {
    if (win32::files::Refused(faults::Operation::SetAttributes, path)) return false;
    auto walk = win32::WalkedPath::ToEntry(path, FILE_WRITE_ATTRIBUTES);
    if (!walk) return false;
    if (!walk->entryExists()) return win32::files::Fail(walk->entryError());
    // Through a handle 0 would mean "leave them as they are"; by path it
    // clears them, as NORMAL does.
    ::FILE_BASIC_INFO information{};
    information.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    return win32::files::Succeeded(
        ::SetFileInformationByHandle(walk->entry(), FileBasicInfo, &information, sizeof information) != FALSE);
}

}  // namespace platform
