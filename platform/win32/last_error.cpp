// The thread's last error is the system's own, so that every call passed
// straight through leaves it as Windows does.

#include "platform/error.h"
#include "platform/win32/windows_api.h"

namespace platform {

DWORD GetLastError() { return ::GetLastError(); }
void SetLastError(DWORD code) { ::SetLastError(code); }

}  // namespace platform
