#include "platform/win32/format_message_numbers.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cwchar>

namespace platform::win32 {

namespace {

// Width and precision beyond this are left for the caller to refuse.
constexpr unsigned kMaxFieldWidth = 4096;
// Insert numbers the system can name (%1 .. %99).
constexpr std::size_t kMostInserts = 99;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

struct NumberFormat {
    std::string flags;
    std::optional<unsigned> width;
    std::optional<unsigned> precision;
    bool wide = false;  // a 64-bit size prefix
    char conversion = 0;
};

std::optional<unsigned> ReadNumber(std::wstring_view text, std::size_t& pos) {
    unsigned value = 0;
    const std::size_t start = pos;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        value = value * 10 + static_cast<unsigned>(text[pos] - L'0');
        if (value > kMaxFieldWidth) return std::nullopt;
    }
    if (pos == start) return std::nullopt;
    return value;
}

// "d", "08X", "I64u", "+d", "#x" ...; nullopt for a conversion that is no
// integer one.
std::optional<NumberFormat> ReadNumberFormat(std::wstring_view pattern) {
    NumberFormat format;
    std::size_t pos = 0;
    while (pos < pattern.size() && std::wstring_view(L"-+ #0").find(pattern[pos]) != std::wstring_view::npos) {
        format.flags += static_cast<char>(pattern[pos++]);
    }
    if (pos < pattern.size() && IsDigit(pattern[pos])) {
        format.width = ReadNumber(pattern, pos);
        if (!format.width) return std::nullopt;
    }
    if (pos < pattern.size() && pattern[pos] == L'.') {
        ++pos;
        format.precision = ReadNumber(pattern, pos);
        if (!format.precision) return std::nullopt;
    }
    const std::wstring_view rest = pattern.substr(pos);
    for (const std::wstring_view prefix : {L"I64", L"ll"}) {
        if (rest.starts_with(prefix)) {
            format.wide = true;
            pos += prefix.size();
            break;
        }
    }
    if (!format.wide) {
        for (const std::wstring_view prefix : {L"I32", L"l", L"h"}) {
            if (pattern.substr(pos).starts_with(prefix)) {
                pos += prefix.size();
                break;
            }
        }
    }
    if (pos + 1 != pattern.size()) return std::nullopt;
    const wchar_t conversion = pattern[pos];
    if (std::wstring_view(L"diuxXo").find(conversion) == std::wstring_view::npos) return std::nullopt;
    format.conversion = static_cast<char>(conversion);
    return format;
}

// The insert as a whole number, when it is one (decimal, or 0x hexadecimal).
std::optional<long long> AsInteger(const std::wstring& text) {
    if (text.empty()) return std::nullopt;
    const bool hex = text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
    wchar_t* end = nullptr;
    errno = 0;
    const long long value = std::wcstoll(text.c_str(), &end, hex ? 16 : 10);
    if (errno != 0 || end == text.c_str() || *end != L'\0') return std::nullopt;
    return value;
}

std::wstring PadToWidth(std::wstring text, const NumberFormat& format) {
    if (format.width && text.size() < *format.width) {
        const std::wstring padding(*format.width - text.size(), L' ');
        text = format.flags.find('-') != std::string::npos ? text + padding : padding + text;
    }
    return text;
}

// A text that is no number is shown as it is; a number is taken as 32 bits
// unless the conversion is a 64-bit one, as the system takes its arguments.
std::wstring FormatInteger(const std::wstring& text, const NumberFormat& format) {
    const std::optional<long long> value = AsInteger(text);
    if (!value) return PadToWidth(text, format);
    std::string flags = format.flags;
    const bool isSigned = format.conversion == 'd' || format.conversion == 'i';
    if (isSigned) std::erase(flags, '#');
    std::string pattern = "%" + flags;
    if (format.width) pattern += std::to_string(*format.width);
    if (format.precision) pattern += "." + std::to_string(*format.precision);
    pattern += "ll";
    pattern += format.conversion == 'i' ? 'd' : format.conversion;
    char buffer[2 * kMaxFieldWidth + 64];
    int written = 0;
    if (isSigned) {
        const long long number = format.wide ? *value : static_cast<long long>(static_cast<std::int32_t>(*value));
        written = std::snprintf(buffer, sizeof buffer, pattern.c_str(), number);
    } else {
        const unsigned long long number = format.wide ? static_cast<unsigned long long>(*value)
                                                      : static_cast<unsigned long long>(static_cast<std::uint32_t>(*value));
        written = std::snprintf(buffer, sizeof buffer, pattern.c_str(), number);
    }
    if (written < 0) return text;
    return std::wstring(buffer, buffer + std::min(static_cast<std::size_t>(written), sizeof buffer - 1));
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
        const std::optional<NumberFormat> numeric = ReadNumberFormat(format.substr(at + 1, close - at - 1));
        if (!numeric || number > inserts.size()) {
            result.format.append(format.substr(pos, close + 1 - pos));
            pos = close + 1;
            continue;
        }
        if (result.inserts.size() >= kMostInserts) return std::nullopt;
        result.inserts.push_back(FormatInteger(inserts[number - 1], *numeric));
        result.format.append(format.substr(pos, percent - pos));
        result.format += L"%" + std::to_wstring(result.inserts.size()) + L"!s!";
        pos = close + 1;
    }
    result.format.append(format.substr(std::min(pos, format.size())));
    return result;
}

}  // namespace platform::win32
