// Copying files: the system copies contents, attributes and times. The
// target's path is walked first (path_walk.h) and the copy confirmed to lie
// where it was walked to; the source is only read.

#include "platform/file.h"
#include "platform/win32/file_internal.h"
#include "platform/win32/path_walk.h"

namespace platform {

bool CopyFileW(const wchar_t* from, const wchar_t* to, bool failIfExists) {
    if (win32::files::Refused(faults::Operation::FileCopy, from)) return false;
    if (to == nullptr) return win32::files::Fail(ERROR_INVALID_PARAMETER);
    auto target = win32::WalkedPath::ToEntry(to);
    if (!target) return false;
    target->releaseEntry();
    const wchar_t* full = target->fullPath().c_str();
    if (!::CopyFileW(from, full, failIfExists ? TRUE : FALSE)) return false;
    return target->ConfirmMade(full, failIfExists) && win32::files::Succeeded(true);
}

}  // namespace platform
