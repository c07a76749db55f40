#include "app/executable_name.h"

#include <array>

#include "platform/path.h"
#include "platform/resources.h"

namespace app {

std::wstring ExecutableBaseName() {
    std::array<wchar_t, platform::MAX_PATH> path{};
    const platform::DWORD written =
        platform::GetModuleFileNameW(nullptr, path.data(), static_cast<platform::DWORD>(path.size()));
    if (written == 0) return {};
    // A path cut at the buffer size need not be terminated.
    path.back() = L'\0';
    wchar_t* name = platform::PathFindFileNameW(path.data());
    platform::PathRemoveExtensionW(name);
    return std::wstring(name);
}

}  // namespace app
