// Wine tells itself by an export of its ntdll that Windows' ntdll lacks; a
// user cannot put another ntdll in place, as it is a known library loaded
// before any program code runs.

#include "platform/file_owners.h"

#include "platform/win32/windows_api.h"

namespace platform {

bool FileOwnersAreKept() {
    static const bool kept = [] {
        const ::HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        return ntdll == nullptr || ::GetProcAddress(ntdll, "wine_get_version") == nullptr;
    }();
    return kept;
}

}  // namespace platform
