// The functions the system library "kernel32.dll" exports: those of the
// layer that callers may resolve at run time.

#include "platform/error.h"
#include "platform/module.h"
#include "platform/posix/system_modules.h"
#include "platform/process.h"
#include "platform/sync.h"

namespace platform::posix {

namespace {

template <typename F>
FARPROC Proc(F* function) {
    return reinterpret_cast<FARPROC>(function);
}

}  // namespace

std::span<const SystemExport> Kernel32Exports() {
    static const SystemExport exports[] = {
        {"CloseHandle", Proc(&CloseHandle)},
        {"CreateMutexW", Proc(&CreateMutexW)},
        {"CreateProcessW", Proc(&CreateProcessW)},
        {"CreateSemaphoreW", Proc(&CreateSemaphoreW)},
        {"ExitProcess", Proc(&ExitProcess)},
        {"FreeLibrary", Proc(&FreeLibrary)},
        {"GetCommandLineW", Proc(&GetCommandLineW)},
        {"GetCurrentProcessId", Proc(&GetCurrentProcessId)},
        {"GetErrorMode", Proc(&GetErrorMode)},
        {"GetExitCodeProcess", Proc(&GetExitCodeProcess)},
        {"GetLastError", Proc(&GetLastError)},
        {"GetModuleHandleW", Proc(&GetModuleHandleW)},
        {"GetProcAddress", Proc(&GetProcAddress)},
        {"IsProcessorFeaturePresent", Proc(&IsProcessorFeaturePresent)},
        {"LoadLibraryW", Proc(&LoadLibraryW)},
        {"ReleaseMutex", Proc(&ReleaseMutex)},
        {"ReleaseSemaphore", Proc(&ReleaseSemaphore)},
        {"SetErrorMode", Proc(&SetErrorMode)},
        {"SetLastError", Proc(&SetLastError)},
        {"TerminateProcess", Proc(&TerminateProcess)},
        {"WaitForSingleObject", Proc(&WaitForSingleObject)},
    };
    return exports;
}

}  // namespace platform::posix
