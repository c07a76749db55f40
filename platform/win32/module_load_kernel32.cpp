// The layer's functions that stand for kernel32's exports (see
// module_load_system.h).

#include "platform/error.h"
#include "platform/handle.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/win32/module_load_system.h"

namespace platform::win32::modules {

namespace {

// Same helper as the security table's, kept in this file's unnamed namespace so the two
// definitions do not clash when linked.
template <typename F>
LayerExport Export(const char* name, F* function) {
    return {name, reinterpret_cast<FARPROC>(function)};
}

}  // namespace

std::span<const LayerExport> Kernel32Exports() {
    // Unqualified names are looked up in platform before the global namespace, so GetProcAddress,
    // LoadLibraryW and GetModuleHandleW here point at the layer's own wrappers, and resolving
    // GetProcAddress through the layer hands back the layer's version again.
    static const LayerExport exports[] = {
        Export("CloseHandle", &CloseHandle),
        Export("CreateMutexW", &CreateMutexW),
        Export("CreateProcessW", &CreateProcessW),
        Export("CreateSemaphoreW", &CreateSemaphoreW),
        Export("ExitProcess", &ExitProcess),
        Export("FreeLibrary", &FreeLibrary),
        Export("GetCommandLineW", &GetCommandLineW),
        Export("GetCurrentProcessId", &GetCurrentProcessId),
        Export("GetErrorMode", &GetErrorMode),
        Export("GetExitCodeProcess", &GetExitCodeProcess),
        Export("GetLastError", &GetLastError),
        Export("GetModuleHandleW", &GetModuleHandleW),
        Export("GetProcAddress", &GetProcAddress),
        Export("IsProcessorFeaturePresent", &IsProcessorFeaturePresent),
        Export("LoadLibraryW", &LoadLibraryW),
        Export("ReleaseMutex", &ReleaseMutex),
        Export("ReleaseSemaphore", &ReleaseSemaphore),
        Export("SetErrorMode", &SetErrorMode),
        Export("SetLastError", &SetLastError),
        Export("TerminateProcess", &TerminateProcess),
        Export("WaitForSingleObject", &WaitForSingleObject),
    };
    // The span views static storage, so it stays valid for the program's whole run and callers may
    // keep it.
    return exports;
}

}  // namespace platform::win32::modules
