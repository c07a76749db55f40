// The common controls library: the registration of its window classes, and
// the functions callers resolve from it by name, as the layer's functions.

#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/commctrl.h"
#include "platform/win32/module_load_system.h"
#include "platform/win32/system_libraries.h"
#include "platform/win32/windows_api.h"

#include <commctrl.h>
#include <shlwapi.h>

namespace platform {

namespace {

// The common controls the process uses: the library its manifest chose,
// once loaded, else the system folder's. Found at run time, never imported:
// without a manifest naming them, the loader would look beside the program
// first.
::HMODULE CommonControls() {
    if (const ::HMODULE loaded = ::GetModuleHandleW(L"comctl32.dll")) return loaded;
    return win32::LoadSystemLibrary(L"comctl32.dll");
}

// DLLVERSIONINFO2 adds flags and a 64-bit version after the first form.
constexpr DWORD kVersionInfo2Size = sizeof(DLLVERSIONINFO) + 4 + 4 + 8;

using SystemDllGetVersion = ::HRESULT(CALLBACK*)(::DLLVERSIONINFO*);

// The system's DllGetVersion of the common controls in use: the library the
// process's manifest chose, which is the one callers find by name too.
FARPROC FindSystemDllGetVersion() {
    const ::HMODULE library = ::GetModuleHandleW(L"comctl32.dll");
    if (library == nullptr) return nullptr;
    return reinterpret_cast<FARPROC>(::GetProcAddress(library, "DllGetVersion"));
}

// The version in the folder name of a side-by-side assembly the library was
// loaded from ("..._microsoft.windows.common-controls_<key>_6.0.2600.2982_...");
// empty for a library that is not from such a folder.
std::optional<std::pair<DWORD, DWORD>> AssemblyVersion(FARPROC function) {
    ::HMODULE module = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCWSTR>(function), &module)) {
        return std::nullopt;
    }
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    std::wstring folder(path, length);
    for (wchar_t& c : folder) c = static_cast<wchar_t>(::towlower(c));
    const std::size_t assembly = folder.find(L"\\winsxs\\");
    constexpr std::wstring_view kAssemblyName = L"microsoft.windows.common-controls_";
    const std::size_t name = folder.find(kAssemblyName, assembly);
    if (assembly == std::wstring::npos || name == std::wstring::npos) return std::nullopt;
    // After the name: the key, then the version.
    const std::size_t key = folder.find(L'_', name + kAssemblyName.size());
    if (key == std::wstring::npos) return std::nullopt;
    unsigned major = 0;
    unsigned minor = 0;
    if (std::swscanf(folder.c_str() + key + 1, L"%u.%u", &major, &minor) != 2) return std::nullopt;
    return std::pair<DWORD, DWORD>{major, minor};
}

// Answers in the layer's structure; the larger form's extra fields are not
// filled. The library of a side-by-side assembly is at least that
// assembly's version, whatever its own answer says: Wine's common controls
// 6.0 answer 5.81, which would make them look too old.
HRESULT DllGetVersion(DLLVERSIONINFO* info) {
    if (info == nullptr || (info->cbSize != sizeof(DLLVERSIONINFO) && info->cbSize != kVersionInfo2Size)) {
        return E_INVALIDARG;
    }
    const FARPROC address = FindSystemDllGetVersion();
    if (address == nullptr) return E_FAIL;
    ::DLLVERSIONINFO system{};
    system.cbSize = sizeof system;
    const ::HRESULT result = reinterpret_cast<SystemDllGetVersion>(address)(&system);
    if (FAILED(result)) return result;
    info->dwMajorVersion = system.dwMajorVersion;
    info->dwMinorVersion = system.dwMinorVersion;
    if (const auto assembly = AssemblyVersion(address)) {
        if (*assembly > std::pair<DWORD, DWORD>{system.dwMajorVersion, system.dwMinorVersion}) {
            info->dwMajorVersion = assembly->first;
            info->dwMinorVersion = assembly->second;
        }
    }
    info->dwBuildNumber = system.dwBuildNumber;
    info->dwPlatformID = system.dwPlatformID;
    return result;
}

}  // namespace

bool InitCommonControlsEx(const INITCOMMONCONTROLSEX* classes) {
    if (classes == nullptr || classes->dwSize != sizeof(INITCOMMONCONTROLSEX)) return false;
    using SystemInitCommonControlsEx = ::BOOL(WINAPI*)(const ::INITCOMMONCONTROLSEX*);
    const ::HMODULE library = CommonControls();
    if (library == nullptr) return false;
    const auto initialize = reinterpret_cast<SystemInitCommonControlsEx>(
        reinterpret_cast<void (*)()>(::GetProcAddress(library, "InitCommonControlsEx")));
    if (initialize == nullptr) return false;
    ::INITCOMMONCONTROLSEX system{};
    system.dwSize = sizeof system;
    system.dwICC = classes->dwICC;
    return initialize(&system) != FALSE;
}

namespace win32::modules {

std::span<const LayerFunction> Comctl32Functions() {
    static const LayerFunction functions[] = {
        {"DllGetVersion", reinterpret_cast<FARPROC>(&DllGetVersion)},
        {"InitCommonControlsEx", reinterpret_cast<FARPROC>(&InitCommonControlsEx)},
    };
    return functions;
}

}  // namespace win32::modules

}  // namespace platform
