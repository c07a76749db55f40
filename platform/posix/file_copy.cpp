// Copying files with their attributes.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/posix/file_internal.h"
#include "platform/posix/host_entry.h"
#include "platform/posix/host_error.h"
#include "platform/posix/security_store.h"

namespace platform::posix::files {

namespace {

// Copies every byte; false with errno set.
bool CopyContents(int from, int to) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += put;
        }
    }
}

bool CopyTimes(int from, int to) {
    struct stat st {};
    if (::fstat(from, &st) != 0) return false;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    return ::futimens(to, times) == 0;
}

}  // namespace

// An existing target is opened (never through a link) and written into, not
// deleted and made anew, so its name cannot be swapped in between.
bool CopyOne(const Target& from, const Target& to, bool failIfExists) {
    auto source = OpenFile(from, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    if (!source) return false;
    const DWORD attributes = AttributesOfFd(source->fd(), false);
    // The target is opened as the system does: with the source's attributes,
    // so that a hidden or read-only target is refused.
    auto target = OpenFile(to, GENERIC_WRITE, 0, failIfExists ? CREATE_NEW : CREATE_ALWAYS, attributes);
    if (!target) return false;
    // A copy takes its security from where it lands (inherited by a new
    // file, kept by a replaced one), not from the source.
    const auto ownSecurity = security::ReadStoredFd(target->fd());
    if (CopyContents(source->fd(), target->fd()) && CopyUserAttributes(source->fd(), target->fd()) &&
        security::RestoreStoredFd(target->fd(), ownSecurity) && CopyTimes(source->fd(), target->fd()) &&
        (!IsProgramName(to.place.name) || MakeRunnable(target->fd()))) {
        return true;
    }
    // A partial copy is not left behind; the name is removed, never what a
    // link put there since would point at.
    const DWORD error = ErrorFromErrno(errno);
    target.reset();
    ::unlinkat(to.place.folderFd(), to.place.name.c_str(), 0);
    return Fail(error);
}

}  // namespace platform::posix::files

namespace platform {

using namespace posix::files;

bool CopyFileW(const wchar_t* from, const wchar_t* to, bool failIfExists) {
    const auto source = Resolve(from, kMaxFileLength, faults::Operation::FileCopy);
    if (!source) return false;
    const auto target = Resolve(to);
    if (!target) return false;
    if (!CopyOne(*source, *target, failIfExists)) return false;
    SetLastError(ERROR_SUCCESS);
    return true;
}

}  // namespace platform
