// Mapping between Windows paths and host paths below the machine's drive
// folders. Existing components are found whatever their letter case; a new
// component keeps the case in which it is written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform::posix {

struct HostPathResult {
    std::filesystem::path path;  // host path (valid when error is 0)
    DWORD error = 0;             // ERROR_INVALID_NAME, ERROR_PATH_NOT_FOUND (no such drive), ...
};

// Maps a Windows path ("C:\Program Files", "c:/x", relative to the current
// folder) to its host path.
HostPathResult ToHostPath(std::wstring_view windowsPath);

// The Windows path of a host path inside the machine, or nullopt when the
// host path lies outside every drive folder.
std::optional<std::wstring> ToWindowsPath(const std::filesystem::path& hostPath);

// The host folder of a drive letter (whether or not it exists).
std::filesystem::path DriveFolder(wchar_t letter);

}  // namespace platform::posix
