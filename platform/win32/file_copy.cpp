// Copying files: the system copies contents, attributes and times.

#include "platform/file.h"
#include "platform/win32/file_internal.h"
#include "platform/win32/windows_api.h"

namespace platform {

bool CopyFileW(const wchar_t* from, const wchar_t* to, bool failIfExists) {
    if (win32::files::Refused(faults::Operation::FileCopy, from)) return false;
    if (to == nullptr) return win32::files::Fail(ERROR_INVALID_PARAMETER);
    return win32::files::Succeeded(::CopyFileW(from, to, failIfExists ? TRUE : FALSE) != FALSE);
}

}  // namespace platform
