#include "platform/message_insert.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cwchar>

namespace platform {

namespace {

// Width and precision of an insert beyond this are refused rather than
// building an enormous text.
constexpr unsigned kMaxFieldWidth = 4096;

std::optional<unsigned> ParseNumber(std::wstring_view text, std::size_t& pos) {
    std::size_t start = pos;
    unsigned value = 0;
    while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9') {
        value = value * 10 + static_cast<unsigned>(text[pos] - L'0');
        if (value > kMaxFieldWidth) return std::nullopt;
        ++pos;
    }
    if (pos == start) return std::nullopt;
    return value;
}

std::wstring PadToWidth(std::wstring text, const InsertFormat& format) {
    if (format.width && text.size() < *format.width) {
        const std::wstring padding(*format.width - text.size(), L' ');
        text = format.flags.find('-') != std::string::npos ? text + padding : padding + text;
    }
    return text;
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

// Numeric conversions apply to an insert that is a number; any other text
// is inserted as given. Without a 64-bit size prefix the value is taken as
// 32 bits, as the system takes its arguments.
std::wstring FormatInteger(const std::wstring& text, const InsertFormat& format) {
    const std::optional<long long> value = AsInteger(text);
    if (!value) return PadToWidth(text, format);

    std::string flags = format.flags;
    // '#' has no meaning for signed conversions (and printf leaves it undefined).
    if (format.conversion == L'd' || format.conversion == L'i') std::erase(flags, '#');
    std::string pattern = "%" + flags;
    if (format.width) pattern += std::to_string(*format.width);
    if (format.precision) pattern += "." + std::to_string(*format.precision);
    pattern += "ll";
    pattern += static_cast<char>(format.conversion == L'i' ? L'd' : format.conversion);

    const bool isSigned = format.conversion == L'd' || format.conversion == L'i';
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

std::optional<InsertFormat> ParseInsertFormat(std::wstring_view pattern) {
    InsertFormat format;
    std::size_t pos = 0;
    while (pos < pattern.size() && std::wstring_view(L"-+ #0").find(pattern[pos]) != std::wstring_view::npos) {
        format.flags += static_cast<char>(pattern[pos]);
        ++pos;
    }
    if (pos < pattern.size() && pattern[pos] >= L'1' && pattern[pos] <= L'9') {
        format.width = ParseNumber(pattern, pos);
        if (!format.width) return std::nullopt;
    }
    if (pos < pattern.size() && pattern[pos] == L'.') {
        ++pos;
        format.precision = ParseNumber(pattern, pos);
        if (!format.precision) return std::nullopt;
    }
    const std::wstring_view rest = pattern.substr(pos);
    for (const std::wstring_view prefix : {L"I64", L"ll", L"L", L"j", L"z", L"t"}) {
        if (rest.starts_with(prefix)) {
            format.wide = true;
            pos += prefix.size();
            break;
        }
    }
    if (!format.wide) {
        for (const std::wstring_view prefix : {L"I32", L"hh", L"h", L"l", L"w"}) {
            if (rest.starts_with(prefix)) {
                pos += prefix.size();
                break;
            }
        }
    }
    if (pos + 1 != pattern.size()) return std::nullopt;
    format.conversion = pattern[pos];
    if (std::wstring_view(L"sScCdiuxXo").find(format.conversion) == std::wstring_view::npos) return std::nullopt;
    return format;
}

bool IsNumberConversion(const InsertFormat& format) {
    return std::wstring_view(L"diuxXo").find(format.conversion) != std::wstring_view::npos;
}

std::wstring FormatInsert(const std::wstring& text, const InsertFormat& format) {
    switch (format.conversion) {
    case L's':
    case L'S':
    case L'c':
    case L'C': {
        std::wstring shown = text;
        if (format.precision && shown.size() > *format.precision) shown.resize(*format.precision);
        return PadToWidth(std::move(shown), format);
    }
    default: return FormatInteger(text, format);
    }
}


}  // namespace platform
