#include "app/executable_name.h"

#include <array>
#include <vector>

#include "platform/path.h"
#include "platform/resources.h"
#include "platform/text.h"

namespace app {

std::wstring ExecutablePath() {
    std::vector<wchar_t> buffer(platform::MAX_PATH);
    for (;;) {
        const auto size = static_cast<platform::DWORD>(buffer.size());
        const platform::DWORD written = platform::GetModuleFileNameW(nullptr, buffer.data(), size);
        if (written == 0) return {};
        if (written < size) return std::wstring(buffer.data(), written);
        // Cut: try again with room for a longer path.
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring ProgramBaseName(std::wstring_view fileName) {
    // Only ".exe" is a program's extension: a host program's name has none,
    // and "InstallCarpentix7.10p" must not lose ".10p" as if it were one.
    constexpr std::wstring_view kProgramExtension = L".exe";
    if (fileName.size() > kProgramExtension.size() &&
        platform::EqualsIgnoreCase(fileName.substr(fileName.size() - kProgramExtension.size()), kProgramExtension)) {
        fileName.remove_suffix(kProgramExtension.size());
    }
    return std::wstring(fileName);
}

std::wstring ExecutableBaseName() {
    std::array<wchar_t, platform::MAX_PATH> path{};
    const platform::DWORD written =
        platform::GetModuleFileNameW(nullptr, path.data(), static_cast<platform::DWORD>(path.size()));
    if (written == 0) return {};
    // A path cut at the buffer size need not be terminated.
    path.back() = L'\0';
    return ProgramBaseName(platform::PathFindFileNameW(path.data()));
}

}  // namespace app
