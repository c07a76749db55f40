// The inserts of the layer's FormatMessageW are texts. A numeric conversion
// ("%1!d!", "%2!08X!", "%1!I64u!") shows the number the text holds; the
// system would read the argument itself as that number. Such inserts are
// formatted here and handed to the system as texts.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::win32 {

struct TextualFormat {
    std::wstring format;               // every numeric insert now "%N!s!"
    std::vector<std::wstring> inserts;  // the given ones, then the formatted numbers
};

// The format with its numeric inserts replaced by texts; nullopt when a
// numeric conversion cannot be read (the caller's checks then refuse it).
std::optional<TextualFormat> TextualiseNumbers(std::wstring_view format, std::span<const std::wstring> inserts);

}  // namespace platform::win32
