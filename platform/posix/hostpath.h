// Mapping between Windows paths and host paths below the machine's drive
// folders. Existing components are found whatever their letter case; a new
// component keeps the case in which it is written.
//
// Below a drive folder no host symbolic link is ever followed: the walk opens
// each folder on the way without following a link, and a link met on the way
// (or as the last name) is the error ERROR_CANT_ACCESS_FILE. A link could
// otherwise lead the elevated installer's writes anywhere on the host. Z:
// (drive_z, a link to the host's root) is the one deliberate door to the
// host: on it links are followed as the host follows them.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/unique_fd.h"
#include "platform/types.h"

namespace platform::posix {

struct HostPathResult {
    std::filesystem::path path;  // host path (valid when error is 0)
    DWORD error = 0;             // ERROR_INVALID_NAME, ERROR_PATH_NOT_FOUND (no such drive), ...
};

// Where a Windows path lies on the host: the folder that holds its last name,
// reached without following a link, and that name. Calls then act on the name
// relative to the folder (openat, fstatat, renameat2, ...), so that a folder
// on the way swapped for a link after the walk cannot redirect them.
struct HostPlace {
    std::filesystem::path path;  // the host path, for messages and path-based readers
    // The folder holding the last name (an O_PATH descriptor); empty when a
    // folder on the way is missing or is no folder.
    std::shared_ptr<const UniqueFd> folder;
    std::string name;   // the last name as the host spells it; "." for a drive's root
    bool door = false;  // on Z:, where links are followed
    DWORD error = 0;    // set when the path cannot be used at all

    bool folderExists() const { return folder != nullptr; }
    int folderFd() const { return folder ? folder->get() : -1; }
    // O_NOFOLLOW, and AT_SYMLINK_NOFOLLOW for the *at calls, except on Z:.
    int noFollow() const;
    int atNoFollow() const;
};

// Walks a Windows path ("C:\Program Files", "c:/x", relative to the current
// folder) down from its drive folder.
HostPlace Locate(std::wstring_view windowsPath);

// Maps a Windows path to its host path (the walk of Locate; the folder is
// not kept). On ERROR_CANT_ACCESS_FILE the path is filled all the same.
HostPathResult ToHostPath(std::wstring_view windowsPath);

// The Windows path of a host path inside the machine, or nullopt when the
// host path lies outside every drive folder.
std::optional<std::wstring> ToWindowsPath(const std::filesystem::path& hostPath);

// The host folder of a drive letter (whether or not it exists).
std::filesystem::path DriveFolder(wchar_t letter);

}  // namespace platform::posix
