// The common controls library: the registration of its window classes, and
// the functions callers resolve from it by name, as the layer's functions.

#include <atomic>

#include "platform/commctrl.h"
#include "platform/win32/module_load_system.h"
#include "platform/win32/windows_api.h"

#include <commctrl.h>
#include <shlwapi.h>

namespace platform {

namespace {

// DLLVERSIONINFO2 adds flags and a 64-bit version after the first form.
constexpr DWORD kVersionInfo2Size = sizeof(DLLVERSIONINFO) + 4 + 4 + 8;

using SystemDllGetVersion = ::HRESULT(CALLBACK*)(::DLLVERSIONINFO*);

// The DllGetVersion of the library GetProcAddress was last asked about (a
// process has one common controls library in use).
std::atomic<FARPROC> systemDllGetVersion{nullptr};

void BindDllGetVersion(FARPROC system) { systemDllGetVersion = system; }

// Answers in the layer's structure; the larger form's extra fields are not
// filled.
HRESULT DllGetVersion(DLLVERSIONINFO* info) {
    if (info == nullptr || (info->cbSize != sizeof(DLLVERSIONINFO) && info->cbSize != kVersionInfo2Size)) {
        return E_INVALIDARG;
    }
    const FARPROC address = systemDllGetVersion.load();
    if (address == nullptr) return E_FAIL;
    ::DLLVERSIONINFO system{};
    system.cbSize = sizeof system;
    const ::HRESULT result = reinterpret_cast<SystemDllGetVersion>(address)(&system);
    if (FAILED(result)) return result;
    info->dwMajorVersion = system.dwMajorVersion;
    info->dwMinorVersion = system.dwMinorVersion;
    info->dwBuildNumber = system.dwBuildNumber;
    info->dwPlatformID = system.dwPlatformID;
    return result;
}

}  // namespace

bool InitCommonControlsEx(const INITCOMMONCONTROLSEX* classes) {
    if (classes == nullptr || classes->dwSize != sizeof(INITCOMMONCONTROLSEX)) return false;
    ::INITCOMMONCONTROLSEX system{};
    system.dwSize = sizeof system;
    system.dwICC = classes->dwICC;
    return ::InitCommonControlsEx(&system) != FALSE;
}

namespace win32::modules {

std::span<const LayerExport> Comctl32Exports() {
    static const LayerExport exports[] = {
        {"DllGetVersion", reinterpret_cast<FARPROC>(&DllGetVersion), BindDllGetVersion},
        {"InitCommonControlsEx", reinterpret_cast<FARPROC>(&InitCommonControlsEx)},
    };
    return exports;
}

}  // namespace win32::modules

}  // namespace platform
