#include "platform/error.h"
#include "platform/posix/sync_objects.h"
#include "platform/sync.h"

namespace platform {

DWORD WaitForSingleObject(HANDLE object, DWORD timeout) {
    auto* waitable = object == nullptr || object == INVALID_HANDLE_VALUE ? nullptr
                                                                         : dynamic_cast<posix::Waitable*>(object);
    if (waitable == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return waitable->Wait(timeout);
}

}  // namespace platform
