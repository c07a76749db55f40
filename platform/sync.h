// Named mutexes and semaphores of the machine's name space, really shared
// between processes, and waiting on kernel objects (processes included).
#pragma once

#include "platform/handle.h"
#include "platform/types.h"

namespace platform {

struct SECURITY_ATTRIBUTES;  // platform/security.h

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
inline constexpr DWORD WAIT_ABANDONED = 0x00000080;
inline constexpr DWORD WAIT_TIMEOUT = 0x00000102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

inline constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;
inline constexpr DWORD SEMAPHORE_ALL_ACCESS = 0x001F0003;
inline constexpr DWORD SYNCHRONIZE = 0x00100000;

// Creates the named mutex, or opens the existing one of that name (then
// the last error is ERROR_ALREADY_EXISTS and initialOwner is ignored).
// Names: compared with their letter case, as Windows compares them.
// "Global\..." and "Local\..." name the machine-wide space; a name
// without prefix is the same space here (Windows keeps Local per session).
// nullptr name: an unnamed mutex.
// The security descriptor of attributes is kept with a new object.
HANDLE CreateMutexW(const SECURITY_ATTRIBUTES* attributes, bool initialOwner, const wchar_t* name);
// Releases one level of ownership; false (ERROR_NOT_OWNER) when the calling
// thread does not own it.
bool ReleaseMutex(HANDLE mutex);

// Creates or opens the named semaphore (ERROR_ALREADY_EXISTS when opened;
// the counts are then those of the existing object). The count lives as
// long as some process holds a handle to it, as on Windows: when every
// holder has ended (even by a crash) the next creator starts it afresh.
HANDLE CreateSemaphoreW(const SECURITY_ATTRIBUTES* attributes, LONG initialCount, LONG maximumCount,
                        const wchar_t* name);
// Adds count units; previousCount (may be null) receives the count before.
// False with ERROR_TOO_MANY_POSTS when the maximum would be exceeded.
bool ReleaseSemaphore(HANDLE semaphore, LONG count, LONG* previousCount);

// Waits for a mutex (takes ownership; WAIT_ABANDONED when its previous
// owner ended without releasing it -- the caller owns it then), a
// semaphore (takes one unit) or a process (its end). timeout in ms.
DWORD WaitForSingleObject(HANDLE object, DWORD timeout);

}  // namespace platform
