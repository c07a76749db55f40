// There are no component objects to run on POSIX; what callers rely on is the
// per-thread bookkeeping of initialisations, which this keeps exactly.

#include "platform/com.h"

namespace platform {

namespace {

constexpr DWORD kKnownFlags =
    COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;

struct ThreadLibrary {
    unsigned count = 0;
    bool apartment = false;  // the model of the first initialisation
};

thread_local ThreadLibrary library;

}  // namespace

HRESULT CoInitializeEx(void* reserved, DWORD coInit) {
    if (reserved != nullptr || (coInit & ~kKnownFlags) != 0) return E_INVALIDARG;
    const bool apartment = (coInit & COINIT_APARTMENTTHREADED) != 0;
    if (library.count == 0) {
        library.apartment = apartment;
        library.count = 1;
        return S_OK;
    }
    if (library.apartment != apartment) return RPC_E_CHANGED_MODE;
    ++library.count;
    return S_FALSE;
}

void CoUninitialize() {
    if (library.count > 0) --library.count;
}

}  // namespace platform
