// Examining and opening the entry at a place (hostpath.h) the way the layer
// must: inside the machine a link is never followed, and nothing ever blocks
// on an entry that is not a Windows file (a pipe, socket or device).
#pragma once

#include <sys/stat.h>

#include "platform/posix/hostpath.h"
#include "platform/posix/unique_fd.h"

namespace platform::posix {

// Inside the machine only regular files and folders are Windows files; on Z:
// whatever the host has counts (its devices among it).
bool IsWindowsEntry(const HostPlace& place, const struct stat& st);

// fstatat of the entry (links not followed inside the machine); false with
// errno set (ENOENT when a folder on the way is missing).
bool StatEntry(const HostPlace& place, struct stat& st);

// Opens the entry (flags as for open, without O_CREAT): O_NOFOLLOW and
// O_NONBLOCK inside the machine, the type checked on the descriptor before
// anything else touches it. An invalid descriptor with errno set on failure;
// ENXIO for an entry that is not a Windows file.
UniqueFd OpenEntry(const HostPlace& place, int flags);

// The name ends in ".exe" or ".dll" (any letter case): the file is a program
// the layer may have to start, so the host must let it run.
bool IsProgramName(const std::string& name);

// Adds the execute bits that go with the read bits a file has, as a program
// needs them; false with errno set.
bool MakeRunnable(int fd);

}  // namespace platform::posix
