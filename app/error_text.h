// The text of an error code for the user: the installer's own texts for its
// own codes, the system's message table for the rest, and the box that shows
// such a text when start-up cannot go on.
#pragma once

#include <string>

#include "platform/types.h"

namespace app {

class MessageBoxes;

// Codes with this bit are the installer's own, not the system's.
inline constexpr platform::DWORD kCustomerCodeBit = 0x20000000;
// Together with the customer bit: the low 16 bits name a string resource of
// the installer.
inline constexpr platform::DWORD kOwnTextCodeBit = 0x08000000;

// The text of a system error number or an HRESULT, without trailing line
// breaks. Codes nobody knows get the text of E_FAIL.
std::wstring ErrorText(platform::DWORD code);

// A warning box with an OK button and ErrorText(code), captioned with the
// current application title.
void ShowStartupError(platform::DWORD code, MessageBoxes& boxes);

}  // namespace app
