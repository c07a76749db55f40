// The test child and the process tests name files through the POSIX
// machine's path mapping. On Windows the machine is the system itself: a
// Windows path is its own file path, and a path of the build is already
// one (with Wine's Z: in front when cross-compiled), only its separators
// need turning.
#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/posix/hostpath.h"

namespace platform::posix {

HostPathResult ToHostPath(std::wstring_view windowsPath) {
    HostPathResult result;
    result.path = std::filesystem::path(std::wstring(windowsPath));
    return result;
}

std::optional<std::wstring> ToWindowsPath(const std::filesystem::path& hostPath) {
    std::wstring path = hostPath.wstring();
    std::ranges::replace(path, L'/', L'\\');
    return path;
}

}  // namespace platform::posix
