// Named semaphores, with the names of the system (see sync_mutex.cpp).

#include "platform/sync.h"
#include "platform/win32/sync_attributes.h"

namespace platform {

HANDLE CreateSemaphoreW(const SECURITY_ATTRIBUTES* attributes, LONG initialCount, LONG maximumCount,
                        const wchar_t* name) {
    // Null attributes are passed to the system as null; otherwise they are converted by
    // SystemAttributes. The system's handle is wrapped by Ours in both cases.
    if (attributes == nullptr) return win32::Ours(::CreateSemaphoreW(nullptr, initialCount, maximumCount, name));
    ::SECURITY_ATTRIBUTES system = win32::SystemAttributes(*attributes);
    return win32::Ours(::CreateSemaphoreW(&system, initialCount, maximumCount, name));
}

bool ReleaseSemaphore(HANDLE semaphore, LONG count, LONG* previousCount) {
    ::LONG previous = 0;
    // The count goes into a local first, so a null previousCount is allowed and is never written
    // on failure.
    if (::ReleaseSemaphore(win32::Native(semaphore), count, &previous) == FALSE) return false;
    if (previousCount != nullptr) *previousCount = previous;
    return true;
}

}  // namespace platform
