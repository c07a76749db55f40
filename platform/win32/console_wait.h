// Waiting on a console input handle. The system signals it for every input
// record -- key releases, mouse moves, focus and size changes among them --
// while the layer's contract is that it is signalled while characters wait
// to be read; a read after a wait that a key release ended would block.
#pragma once

#include <optional>

#include "platform/handle.h"
#include "platform/types.h"

namespace platform::win32::console {

// For a console input handle, waits up to timeout ms until a record that
// reads as a character is there, dropping the records before it that give
// none: WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED. nullopt for any other
// handle (the last error untouched).
std::optional<DWORD> WaitForCharacters(HANDLE input, DWORD timeout);

}  // namespace platform::win32::console
