// Loading modules and finding their functions. HMODULE is the system's
// module handle, except that the layer's nullptr means the running
// executable.

#include <cstdint>

#include "platform/faults.h"
#include "platform/module.h"
#include "platform/win32/module_load_system.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

::HMODULE SystemModule(HMODULE module) {
    return module == nullptr ? ::GetModuleHandleW(nullptr) : reinterpret_cast<::HMODULE>(module);
}

// A name below 0x10000 is an export's ordinal, not a text.
bool IsOrdinal(const char* name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

}  // namespace

HMODULE LoadLibraryW(const wchar_t* name) {
    if (name == nullptr || *name == L'\0') {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (faults::ShouldFail(faults::Operation::ModuleLoad, name)) return nullptr;
    return reinterpret_cast<HMODULE>(::LoadLibraryW(name));
}

HMODULE GetModuleHandleW(const wchar_t* name) {
    if (name == nullptr) return nullptr;  // the running executable
    return reinterpret_cast<HMODULE>(::GetModuleHandleW(name));
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    const ::FARPROC address = ::GetProcAddress(SystemModule(module), name);
    if (address == nullptr) return nullptr;
    const auto found = reinterpret_cast<FARPROC>(address);
    if (IsOrdinal(name)) return found;
    const FARPROC layer = win32::modules::LayerExportOf(module, name);
    return layer != nullptr ? layer : found;
}

}  // namespace platform
