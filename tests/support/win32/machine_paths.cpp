// On Windows the machine is the system itself: a Windows path is its own
// file path, and a path of the build is already one (with Wine's Z: in front
// when cross-compiled); only its separators need turning.
#include "tests/support/machine_paths.h"

#include <algorithm>

namespace testing_support {

std::filesystem::path HostPathOf(std::wstring_view windowsPath) { return std::filesystem::path(windowsPath); }

std::wstring WindowsPathOf(const std::filesystem::path& hostPath) {
    std::wstring path = hostPath.wstring();
    std::ranges::replace(path, L'/', L'\\');
    return path;
}

}  // namespace testing_support
