// The component-object library of the calling thread: the system's own,
// whose counting of initialisations is the layer's contract.

#include "platform/com.h"
#include "platform/win32/windows_api.h"

#include <objbase.h>

namespace platform {

namespace {

constexpr ::DWORD kKnownFlags =
    COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;

}  // namespace

HRESULT CoInitializeEx(void* reserved, DWORD coInit) {
    if (reserved != nullptr || (coInit & ~kKnownFlags) != 0) return E_INVALIDARG;
    return ::CoInitializeEx(nullptr, coInit);
}

void CoUninitialize() { ::CoUninitialize(); }

}  // namespace platform
