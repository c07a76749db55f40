// An insert of a message format ("%1!08X!"): the printf-style conversion
// written between '!' after the insert number, applied to an insert that is
// a text, as the layer's FormatMessageW takes its inserts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct InsertFormat {
    std::string flags;  // of "-+ #0"
    std::optional<unsigned> width;
    std::optional<unsigned> precision;
    bool wide = false;  // a 64-bit size prefix (ll, I64, ...)
    wchar_t conversion = L's';
};

// Parses "s", "-10s", "08X", "lu", "I64d" ...; nullopt for anything the
// layer does not support (including '*' widths, which take extra inserts,
// and widths or precisions above 4096).
std::optional<InsertFormat> ParseInsertFormat(std::wstring_view pattern);

// True for the integer conversions (d i u x X o).
bool IsNumberConversion(const InsertFormat& format);

// The insert shown as the conversion asks: a text cut to the precision and
// padded to the width; a number formatted as the system formats its
// arguments (32 bits unless the conversion is a 64-bit one). A text that is
// no number is shown as it is, padded.
std::wstring FormatInsert(const std::wstring& text, const InsertFormat& format);

}  // namespace platform
