// The machine's drives: a drive exists exactly when its drive folder does.

#include <fcntl.h>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/posix/hostpath.h"
#include "platform/posix/machine.h"
#include "platform/posix/unique_fd.h"

namespace platform {

namespace {

// Opened the way a path walk opens it, so a drive is listed only when its
// paths can be used: a link in a drive folder's place is no drive, except
// on Z:, the door to the host.
bool DriveUsable(wchar_t letter) {
    const bool door = letter == L'Z';
    const int flags = O_PATH | O_DIRECTORY | O_CLOEXEC | (door ? 0 : O_NOFOLLOW);
    const posix::UniqueFd folder(::open(posix::DriveFolder(letter).c_str(), flags));
    return folder.valid();
}

}  // namespace

DWORD GetLogicalDrives() {
    posix::EnsureMachine();
    DWORD drives = 0;
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        if (DriveUsable(letter)) drives |= DWORD{1} << (letter - L'A');
    }
    SetLastError(ERROR_SUCCESS);
    return drives;
}

}  // namespace platform
