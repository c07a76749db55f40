// The upper-casing the system compares names with, from the invariant
// locale, so that it does not change with the user's language. Taken once
// for the whole basic plane into a table: folding is on every name
// comparison's path.
//
// Characters whose upper case is not one UTF-16 unit, and surrogate halves
// (a character outside the basic plane is not folded), are left alone.

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "platform/text.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

constexpr std::size_t kUnits = 0x10000;
constexpr std::size_t kFirstSurrogate = 0xD800;
constexpr std::size_t kPastSurrogates = 0xE000;

using FoldTable = std::array<wchar_t, kUnits>;

int MapUpper(const wchar_t* text, int length, wchar_t* upper) {
    return ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text, length, upper, length, nullptr, nullptr, 0);
}

// Upper-cases [first, last) of the table in place: in one call, or, should
// the system refuse the run, character by character.
void UpperCase(FoldTable& table, std::size_t first, std::size_t last) {
    wchar_t* run = table.data() + first;
    const int length = static_cast<int>(last - first);
    std::vector<wchar_t> upper(last - first);
    if (MapUpper(run, length, upper.data()) == length) {
        std::copy(upper.begin(), upper.end(), run);
        return;
    }
    for (int i = 0; i < length; ++i) {
        wchar_t one = 0;
        if (MapUpper(run + i, 1, &one) == 1) run[i] = one;
    }
}

std::unique_ptr<const FoldTable> MakeTable() {
    auto table = std::make_unique<FoldTable>();
    for (std::size_t c = 0; c < kUnits; ++c) (*table)[c] = static_cast<wchar_t>(c);
    UpperCase(*table, 1, kFirstSurrogate);
    UpperCase(*table, kPastSurrogates, kUnits);
    return table;
}

}  // namespace

wchar_t FoldCase(wchar_t c) {
    if (c < 0x80) return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
    static const std::unique_ptr<const FoldTable> table = MakeTable();
    return (*table)[static_cast<std::size_t>(c)];
}

}  // namespace platform
