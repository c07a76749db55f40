// The functions the system library "comctl32.dll" exports. Its version
// comes from the machine setting comctl32.version ("major.minor").

#include <cstdio>
#include <string>

#include "platform/commctrl.h"
#include "platform/error.h"
#include "platform/posix/machine.h"
#include "platform/posix/system_modules.h"

namespace platform {

namespace {

// The build the version 6 library of current systems reports.
constexpr DWORD kBuildNumber = 19041;

// The larger form DLLVERSIONINFO2 adds flags and a 64-bit version after it.
constexpr DWORD kVersionInfo2Size = sizeof(DLLVERSIONINFO) + 4 + 4 + 8;

HRESULT DllGetVersion(DLLVERSIONINFO* info) {
    if (info == nullptr || (info->cbSize != sizeof(DLLVERSIONINFO) && info->cbSize != kVersionInfo2Size)) {
        return E_INVALIDARG;
    }
    unsigned major = 0;
    unsigned minor = 0;
    const auto setting = posix::GetSetting("comctl32.version");
    if (!setting || std::sscanf(setting->c_str(), "%u.%u", &major, &minor) < 1) return E_FAIL;
    info->dwMajorVersion = major;
    info->dwMinorVersion = minor;
    info->dwBuildNumber = kBuildNumber;
    info->dwPlatformID = DLLVER_PLATFORM_WINDOWS;
    return S_OK;
}

}  // namespace

bool InitCommonControlsEx(const INITCOMMONCONTROLSEX* classes) {
    // The window classes themselves belong to the view in use; what can be
    // checked here is the request.
    return classes != nullptr && classes->dwSize == sizeof(INITCOMMONCONTROLSEX);
}

namespace posix {

std::span<const SystemExport> Comctl32Exports() {
    static const SystemExport exports[] = {
        {"DllGetVersion", reinterpret_cast<FARPROC>(&DllGetVersion)},
        {"InitCommonControlsEx", reinterpret_cast<FARPROC>(&InitCommonControlsEx)},
    };
    return exports;
}

}  // namespace posix

}  // namespace platform
