#include "platform/posix/host_error.h"

#include <cerrno>

#include "platform/error.h"

namespace platform::posix {

DWORD ErrorFromErrno(int error) {
    switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EIO: return ERROR_IO_DEVICE;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    case EFBIG: return ERROR_DISK_FULL;
    default: return ERROR_GEN_FAILURE;
    }
}

DWORD ErrorFromErrorCode(const std::error_code& error) {
    if (error.category() == std::generic_category() || error.category() == std::system_category()) {
        return ErrorFromErrno(error.value());
    }
    return ERROR_GEN_FAILURE;
}

DWORD ErrorFromEntryErrno(int error) {
    if (error == ELOOP || error == ENXIO) return ERROR_CANT_ACCESS_FILE;
    return ErrorFromErrno(error);
}

bool FailFromErrno() {
    SetLastError(ErrorFromErrno(errno));
    return false;
}

}  // namespace platform::posix
