#include "platform/handle.h"

#include "platform/error.h"

namespace platform {

bool CloseHandle(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    delete handle;
    SetLastError(ERROR_SUCCESS);
    return true;
}

}  // namespace platform
