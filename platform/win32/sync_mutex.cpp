// Named mutexes. The names are the system's: "Global\" is the machine's
// name space, "Local\" and a name without prefix the session's.

#include "platform/sync.h"
#include "platform/win32/sync_attributes.h"

namespace platform {

HANDLE CreateMutexW(const SECURITY_ATTRIBUTES* attributes, bool initialOwner, const wchar_t* name) {
    if (attributes == nullptr) return win32::Ours(::CreateMutexW(nullptr, initialOwner ? TRUE : FALSE, name));
    ::SECURITY_ATTRIBUTES system = win32::SystemAttributes(*attributes);
    return win32::Ours(::CreateMutexW(&system, initialOwner ? TRUE : FALSE, name));
}

bool ReleaseMutex(HANDLE mutex) { return ::ReleaseMutex(win32::Native(mutex)) != FALSE; }

}  // namespace platform
