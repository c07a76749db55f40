// The product's registration run: the installed main program started once
// with its registration arguments, so that it registers its own file types,
// and waited for. The installer's instance lock is given up for the run.
#pragma once

#include <cstdint>
#include <string>

#include "app/instance_lock.h"
#include "journal/change_journal.h"

namespace engine {

// The exit code by which the product reports that it registered itself
// (-10 as a 32-bit value).
inline constexpr std::uint32_t kRegistrationSucceeded = 0xFFFFFFF6u;

// The main program (quoted when it contains a space), " /Register
// /Background", and on an update " /update=" with the earlier installation's
// packed file version as 16 lower-case hexadecimal digits.
std::wstring RegistrationCommandLine(const std::wstring& mainProgram, std::uint64_t installedFileVersion);

// Records the associations in the journal, gives up the instance lock,
// starts the main program in its own folder at high priority, waits for it
// without time limit and takes the lock back, whether the program could be
// started or not. The entry is committed with the result: true when the
// program ended with kRegistrationSucceeded; the shell then hears that
// associations changed.
bool RunRegistration(journal::CChangeJournal& journal, app::InstanceLock& instanceLock,
                     const std::wstring& mainProgram, std::uint64_t installedFileVersion);

}  // namespace engine
