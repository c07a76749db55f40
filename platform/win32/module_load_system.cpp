#include "platform/win32/module_load_system.h"

#include <array>
#include <cstring>
#include <string_view>

#include "platform/text.h"
#include "platform/win32/windows_api.h"

namespace platform::win32::modules {

namespace {

struct SystemLibrary {
    std::wstring_view fileName;
    std::span<const LayerFunction> (*functions)();
};

constexpr std::array<SystemLibrary, 3> kLibraries{{
    {L"advapi32.dll", Advapi32Functions},
    {L"comctl32.dll", Comctl32Functions},
    {L"kernel32.dll", Kernel32Functions},
}};

// Known by its file's name, wherever it was loaded from (the common
// controls of version 6 live apart from the system folder).
const SystemLibrary* LibraryOf(HMODULE module) {
    std::array<wchar_t, 1024> path{};
    const ::DWORD length = ::GetModuleFileNameW(reinterpret_cast<::HMODULE>(module), path.data(),
                                                static_cast<::DWORD>(path.size()));
    if (length == 0 || length >= path.size()) return nullptr;
    std::wstring_view file(path.data(), length);
    const auto slash = file.find_last_of(L"\\/");
    if (slash != std::wstring_view::npos) file.remove_prefix(slash + 1);
    for (const auto& library : kLibraries) {
        if (EqualsIgnoreCase(file, library.fileName)) return &library;
    }
    return nullptr;
}

}  // namespace

FARPROC LayerExportOf(HMODULE module, const char* name) {
    // The executable (nullptr) is none of the system libraries.
    if (module == nullptr) return nullptr;
    const ::DWORD error = ::GetLastError();
    const SystemLibrary* library = LibraryOf(module);
    ::SetLastError(error);
    if (library == nullptr) return nullptr;
    for (const auto& entry : library->functions()) {
        if (std::strcmp(entry.name, name) == 0) return entry.address;
    }
    return nullptr;
}

}  // namespace platform::win32::modules
