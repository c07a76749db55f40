// Processor features and the process's error mode.

#include "platform/module.h"
#include "platform/win32/windows_api.h"

namespace platform {

bool IsProcessorFeaturePresent(DWORD feature) { return ::IsProcessorFeaturePresent(feature) != FALSE; }

UINT SetErrorMode(UINT mode) { return ::SetErrorMode(mode); }

UINT GetErrorMode() { return ::GetErrorMode(); }

}  // namespace platform
