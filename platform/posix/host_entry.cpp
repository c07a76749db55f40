#include "platform/posix/host_entry.h"

#include <fcntl.h>

#include <cerrno>

namespace platform::posix {

bool IsWindowsEntry(const HostPlace& place, const struct stat& st) {
    return place.door || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

bool StatEntry(const HostPlace& place, struct stat& st) {
    if (!place.folderExists()) {
        errno = ENOENT;
        return false;
    }
    return ::fstatat(place.folderFd(), place.name.c_str(), &st, place.atNoFollow()) == 0;
}

UniqueFd OpenEntry(const HostPlace& place, int flags) {
    if (!place.folderExists()) {
        errno = ENOENT;
        return UniqueFd();
    }
    // On Z: the host's own files behave as they always have.
    const int guard = place.door ? 0 : O_NOFOLLOW | O_NONBLOCK;
    UniqueFd fd(::openat(place.folderFd(), place.name.c_str(), flags | guard | O_CLOEXEC));
    if (!fd.valid() || place.door) return fd;
    struct stat st {};
    const int error = ::fstat(fd.get(), &st) != 0 ? errno : !IsWindowsEntry(place, st) ? ENXIO : 0;
    if (error != 0) {
        fd.close();
        errno = error;
        return UniqueFd();
    }
    // Reads and writes of a regular file wait as they always do.
    const int status = ::fcntl(fd.get(), F_GETFL);
    if (status >= 0) ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

bool IsProgramName(const std::string& name) {
    if (name.size() < 4) return false;
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == ".exe" || extension == ".dll";
}

bool MakeRunnable(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    const mode_t mode = st.st_mode & 07777;
    const mode_t runnable = mode | ((mode & 0444) >> 2);
    return runnable == mode || ::fchmod(fd, runnable) == 0;
}

}  // namespace platform::posix
