// The system's message table: the English texts the system gives for its
// error codes and for the common HRESULTs.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"

namespace platform {

// The text for a Win32 error code or an HRESULT, ending in CR LF as the
// system's texts do; an HRESULT of facility 7 (0x8007xxxx) gives the text of
// its error code xxxx. Nullopt when the system has no text for the code.
std::optional<std::wstring> SystemMessageText(DWORD messageId);

}  // namespace platform
