// Checking and mapping the paths given to the file functions, and what the
// host knows about the entries they name.

#include <sys/stat.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/path.h"
#include "platform/posix/file_internal.h"
#include "platform/posix/host_entry.h"
#include "platform/posix/host_error.h"
#include "platform/posix/hostpath.h"

namespace platform::posix::files {

bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

std::optional<Target> Resolve(const wchar_t* path, std::size_t maxLength,
                              std::optional<faults::Operation> operation) {
    if (path == nullptr) {
        Fail(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    const std::wstring_view given(path);
    std::wstring full = given.empty() ? std::wstring() : GetFullPath(given);
    if (operation && faults::ShouldFail(*operation, full)) return std::nullopt;
    if (given.empty()) {
        Fail(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    // The long-path prefix lifts the length limit, as on the system.
    const bool longForm = given.substr(0, 4) == L"\\\\?\\";
    if (!longForm && full.size() > maxLength) {
        Fail(ERROR_FILENAME_EXCED_RANGE);
        return std::nullopt;
    }
    HostPlace place = Locate(full);
    if (place.error != ERROR_SUCCESS) {
        Fail(place.error);
        return std::nullopt;
    }
    fs::path host = place.path;
    return Target{std::move(full), std::move(host), std::move(place)};
}

FileId IdOf(const struct stat& st) {
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

Entry Examine(const Target& target) {
    Entry entry;
    struct stat st {};
    if (!StatEntry(target.place, st)) {
        if (errno != ENOENT && errno != ENOTDIR) entry.error = ErrorForPath(errno, target);
        return entry;
    }
    entry.exists = true;
    // Inside the machine the entry itself is seen, never a link's target.
    if (!IsWindowsEntry(target.place, st)) entry.error = ERROR_CANT_ACCESS_FILE;
    entry.directory = S_ISDIR(st.st_mode);
    entry.id = IdOf(st);
    return entry;
}

DWORD MissingError(const Target& target) {
    return target.place.folderExists() ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD ErrorForPath(int error, const Target& target) {
    if (error == ENOENT) return MissingError(target);
    return target.place.door ? ErrorFromErrno(error) : ErrorFromEntryErrno(error);
}

UniqueFd OpenTarget(const Target& target, int flags) { return OpenEntry(target.place, flags); }

}  // namespace platform::posix::files
