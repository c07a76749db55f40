#include "tests/support/wine.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>

#include "platform/text.h"

#include "platform/win32/windows_api.h"

namespace testing_support {

bool RunningUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

namespace {

// The prefix's folder on the host, as Wine chose it: WINEPREFIX, or
// ~/.wine when it is not set.
std::optional<std::string> PrefixFolder() {
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0') return prefix;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return std::string(home) + "/.wine";
    return std::nullopt;
}

}  // namespace

std::optional<std::wstring> WineHostDrivePath(const std::wstring& windowsPath) {
    if (!RunningUnderWine()) return std::nullopt;
    if (windowsPath.size() < 2 || std::towupper(windowsPath[0]) != L'C' || windowsPath[1] != L':') return std::nullopt;
    const std::optional<std::string> prefix = PrefixFolder();
    if (!prefix || prefix->front() != '/') return std::nullopt;
    std::wstring path = L"Z:" + platform::Utf8ToWide(*prefix) + L"/drive_c" + windowsPath.substr(2);
    std::ranges::replace(path, L'/', L'\\');
    return path;
}

}  // namespace testing_support
