// The component-object library of the calling thread. Each thread initialises
// it in one concurrency model; initialisations are counted and every
// successful one is undone by one CoUninitialize.
#pragma once

#include "platform/error.h"
#include "platform/types.h"

namespace platform {

inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
inline constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

// The thread was initialised in the other concurrency model.
inline constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);

// S_OK for the thread's first initialisation, S_FALSE when the thread is
// already initialised in the same model (counted all the same);
// RPC_E_CHANGED_MODE, not counted, when it is initialised in the other
// model; E_INVALIDARG for a non-null reserved argument or unknown flags.
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
// Undoes one successful CoInitializeEx; the last one releases the library.
// Does nothing on a thread that is not initialised.
void CoUninitialize();

}  // namespace platform
