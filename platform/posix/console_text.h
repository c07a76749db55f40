// Text on its way between the terminal's UTF-8 and the wide characters of
// the console calls.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::posix {

// The length of the leading part of bytes made of whole UTF-8 sequences:
// what follows is the start of a character whose other bytes have not
// arrived yet (at most three bytes).
std::size_t CompleteUtf8Length(std::string_view bytes);

// The text ends inside an escape sequence of a key (ESC, ESC [ 1 ;, ESC O),
// so more of it is about to arrive.
bool EndsInsideEscapeSequence(std::wstring_view text);

// UTF-8 of the characters; a pair of UTF-16 surrogates becomes the one
// character it stands for.
std::string ConsoleUtf8(std::wstring_view text);

}  // namespace platform::posix
