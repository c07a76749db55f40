// Where the test programs' files lie: a Windows path of the machine as a
// host file, and a host file (such as the test child's program) as a
// Windows path. Each machine says how (machine_paths.cpp, and
// win32/machine_paths.cpp where the machine is the system itself).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

std::filesystem::path HostPathOf(std::wstring_view windowsPath);
std::wstring WindowsPathOf(const std::filesystem::path& hostPath);

}  // namespace testing_support
