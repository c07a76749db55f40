// The one place where host errors become Windows error codes.
#pragma once

#include <system_error>

#include "platform/types.h"

namespace platform::posix {

// errno value to Windows error code.
DWORD ErrorFromErrno(int error);
DWORD ErrorFromErrorCode(const std::error_code& error);

// errno of a call inside the machine, which never follows a link nor opens
// what is not a Windows file: ELOOP (O_NOFOLLOW met a link) and ENXIO (a pipe,
// socket or device) are ERROR_CANT_ACCESS_FILE; the rest as ErrorFromErrno.
DWORD ErrorFromEntryErrno(int error);

// Sets the thread's last error from errno and returns false, for the common
// "fail with the host's reason" path.
bool FailFromErrno();

}  // namespace platform::posix
