// The search for libraries loaded by name: the system folder only. The
// search flags came with SetDefaultDllDirectories (an update of Windows 7,
// built into Windows 8), so the programs find it at run time and go on
// without it on an older system.

#include "platform/library_search.h"

#include <string>

#include "platform/win32/system_libraries.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

using SetDefaultDllDirectoriesFunction = ::BOOL(WINAPI*)(::DWORD);

// kernel32 is in every process from its start; nullptr on a system without
// the call, which then knows no search flags either.
SetDefaultDllDirectoriesFunction FindSetDefaultDllDirectories() {
    const ::HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel32 == nullptr) return nullptr;
    return reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void (*)()>(::GetProcAddress(kernel32, "SetDefaultDllDirectories")));
}

bool SystemKnowsSearchFlags() {
    static const bool known = FindSetDefaultDllDirectories() != nullptr;
    return known;
}

// The system folder's path; empty when the system does not say.
std::wstring SystemFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    const ::UINT length = ::GetSystemDirectoryW(folder.data(), static_cast<::UINT>(folder.size()));
    if (length == 0 || length >= folder.size()) return {};
    folder.resize(length);
    return folder;
}

}  // namespace

void LimitLibrarySearchToSystemFolder() {
    if (const SetDefaultDllDirectoriesFunction limit = FindSetDefaultDllDirectories()) {
        limit(LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
}

namespace win32 {

::HMODULE LoadSystemLibrary(const wchar_t* fileName) {
    if (SystemKnowsSearchFlags()) return ::LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // An older system: the library by its full path in the system folder,
    // what it imports looked for in that folder first.
    const std::wstring folder = SystemFolder();
    if (folder.empty()) return nullptr;
    const std::wstring path = folder + L"\\" + fileName;
    return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace win32

}  // namespace platform
