// Checking and mapping the paths given to the file functions, and what the
// host knows about the entries they name.

#include <sys/stat.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/path.h"
#include "platform/posix/file_internal.h"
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
    auto host = ToHostPath(full);
    if (host.error != ERROR_SUCCESS) {
        Fail(host.error);
        return std::nullopt;
    }
    return Target{std::move(full), std::move(host.path)};
}

Entry Examine(const fs::path& host) {
    Entry entry;
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) entry.error = ErrorFromErrno(errno);
        return entry;
    }
    entry.exists = true;
    entry.directory = S_ISDIR(st.st_mode);
    entry.id = FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return entry;
}

DWORD MissingError(const fs::path& host) {
    const Entry parent = Examine(host.parent_path());
    return parent.exists && parent.directory ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD ErrorForPath(int error, const fs::path& host) {
    if (error == ENOENT) return MissingError(host);
    return ErrorFromErrno(error);
}

}  // namespace platform::posix::files
