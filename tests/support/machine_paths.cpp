#include "tests/support/machine_paths.h"

#include "platform/posix/hostpath.h"

namespace testing_support {

std::filesystem::path HostPathOf(std::wstring_view windowsPath) { return platform::posix::ToHostPath(windowsPath).path; }

// Through Z:, outside the machine's drives.
std::wstring WindowsPathOf(const std::filesystem::path& hostPath) {
    return platform::posix::ToWindowsPath(hostPath).value_or(L"");
}

}  // namespace testing_support
