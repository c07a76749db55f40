/*
 * Rewrites a message format so that each insert with a numeric conversion becomes a text insert.
 * Escapes and text conversions are copied unchanged. Each numeric "%N!conv!" has insert N
 * formatted by FormatInsert, appended after the given inserts, and is replaced by "%K!s!", where K
 * is its new number. The scan stops at "%0", at a trailing "%" or at an unclosed "!", and the rest
 * of the format is kept as written.
 */
#include "platform/win32/format_message_numbers.h"

#include <algorithm>

#include "platform/message_insert.h"

namespace platform::win32 {

namespace {

// Insert numbers the system can name (%1 .. %99).
constexpr std::size_t kMostInserts = 99;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The conversion of a numeric insert; nullopt for any other.
std::optional<InsertFormat> ReadNumberFormat(std::wstring_view pattern) {
    const std::optional<InsertFormat> format = ParseInsertFormat(pattern);
    if (!format || !IsNumberConversion(*format)) return std::nullopt;
    return format;
}

}  // namespace

std::optional<TextualFormat> TextualiseNumbers(std::wstring_view format, std::span<const std::wstring> inserts) {
    TextualFormat result{{}, std::vector<std::wstring>(inserts.begin(), inserts.end())};
    std::size_t pos = 0;
    while (pos < format.size()) {
        const std::size_t percent = format.find(L'%', pos);
        if (percent == std::wstring_view::npos || percent + 1 >= format.size()) break;
        std::size_t at = percent + 1;
        const wchar_t c = format[at];
        // The break leaves pos before this percent, so the final append copies "%0..." and all
        // after it unchanged.
        if (c == L'0') break;  // the message ends here
        if (c < L'1' || c > L'9') {
            result.format.append(format.substr(pos, at + 1 - pos));  // an escape, kept
            pos = at + 1;
            continue;
        }
        std::size_t number = static_cast<std::size_t>(c - L'0');
        ++at;
        if (at < format.size() && IsDigit(format[at])) number = number * 10 + static_cast<std::size_t>(format[at++] - L'0');
        if (at >= format.size() || format[at] != L'!') {
            result.format.append(format.substr(pos, at - pos));
            pos = at;
            continue;
        }
        const std::size_t close = format.find(L'!', at + 1);
        if (close == std::wstring_view::npos) break;
        const std::optional<InsertFormat> numeric = ReadNumberFormat(format.substr(at + 1, close - at - 1));
        // A non-numeric conversion, or an insert number beyond those given, is copied as written;
        // the caller's InsertsFit then checks it or refuses it.
        if (!numeric || number > inserts.size()) {
            result.format.append(format.substr(pos, close + 1 - pos));
            pos = close + 1;
            continue;
        }
        // The appended insert takes the next number, which must stay within the %1 to %99 the
        // system can name.
        if (result.inserts.size() >= kMostInserts) return std::nullopt;
        result.inserts.push_back(FormatInsert(inserts[number - 1], *numeric));
        result.format.append(format.substr(pos, percent - pos));
        // Example: with one given insert, "a%1!03d!" becomes "a%2!s!", and insert 2 holds the
        // formatted number.
        result.format += L"%" + std::to_wstring(result.inserts.size()) + L"!s!";
        pos = close + 1;
    }
    result.format.append(format.substr(std::min(pos, format.size())));
    return result;
}

}  // namespace platform::win32
