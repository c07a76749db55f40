// The system's message formatting (FormatMessageW) for a format given as a
// string or taken from the system's message table, with texts as inserts.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/locale.h"
#include "platform/posix/system_messages.h"

namespace platform {

namespace {

constexpr WORD kLangNeutral = 0x00;
constexpr WORD kLangEnglish = 0x09;
// Width and precision of an insert beyond this are refused rather than
// building an enormous text.
constexpr unsigned kMaxFieldWidth = 4096;

// A printf-style conversion written between '!' after an insert number.
struct InsertFormat {
    std::string flags;  // of "-+ #0"
    std::optional<unsigned> width;
    std::optional<unsigned> precision;
    bool wide = false;  // a 64-bit size prefix (ll, I64, ...)
    wchar_t conversion = L's';
};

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

// Parses "s", "-10s", "08X", "lu", "I64d" ...; nullopt for anything the
// layer does not support (including '*' widths, which take extra inserts).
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

class MessageFormatter {
public:
    MessageFormatter(DWORD flags, std::span<const std::wstring> inserts)
        : ignoreInserts_((flags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0),
          keepLineBreaks_((flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) == 0),
          inserts_(inserts) {}

    // The formatted text, or nullopt with the last error set.
    std::optional<std::wstring> Format(std::wstring_view format) {
        std::wstring out;
        std::size_t pos = 0;
        while (pos < format.size()) {
            const wchar_t c = format[pos];
            if (c == L'%') {
                if (!Escape(format, pos, out)) return std::nullopt;
                if (ended_) break;
            } else if (c == L'\r' || c == L'\n') {
                LineBreak(format, pos, out);
            } else {
                out += c;
                ++pos;
            }
        }
        return out;
    }

private:
    // A line break of the format text: kept with width 0; otherwise the
    // system ignores it and the words around it stay apart by one space.
    void LineBreak(std::wstring_view format, std::size_t& pos, std::wstring& out) const {
        const std::size_t length = format.substr(pos, 2) == L"\r\n" ? 2 : 1;
        if (keepLineBreaks_) {
            out += format.substr(pos, length);
        } else {
            out += L' ';
        }
        pos += length;
    }

    // pos is at a '%'; handles the escape or insert that starts there.
    bool Escape(std::wstring_view format, std::size_t& pos, std::wstring& out) {
        const std::size_t start = pos++;
        if (pos == format.size()) return true;  // a lone '%' at the end adds nothing
        const wchar_t c = format[pos];
        if (c >= L'1' && c <= L'9') return Insert(format, start, pos, out);
        ++pos;
        switch (c) {
        case L'0': ended_ = true; break;  // the message ends here, without line break
        case L'n': out += L"\r\n"; break;
        case L'r': out += L'\r'; break;
        case L't': out += L'\t'; break;
        default: out += c; break;  // "%%", "%.", "%!", "% " and any other character stand for themselves
        }
        return true;
    }

    // %1 to %99, optionally followed by !format!.
    bool Insert(std::wstring_view format, std::size_t start, std::size_t& pos, std::wstring& out) {
        std::size_t number = static_cast<std::size_t>(format[pos++] - L'0');
        if (pos < format.size() && format[pos] >= L'0' && format[pos] <= L'9') {
            number = number * 10 + static_cast<std::size_t>(format[pos++] - L'0');
        }
        std::wstring_view pattern = L"s";
        if (pos < format.size() && format[pos] == L'!') {
            const std::size_t close = format.find(L'!', pos + 1);
            if (close == std::wstring_view::npos) return Fail(ERROR_INVALID_PARAMETER);
            pattern = format.substr(pos + 1, close - pos - 1);
            pos = close + 1;
        }
        if (ignoreInserts_) {
            out += format.substr(start, pos - start);
            return true;
        }
        const std::optional<InsertFormat> parsed = ParseInsertFormat(pattern);
        if (!parsed || number > inserts_.size()) return Fail(ERROR_INVALID_PARAMETER);
        out += FormatInsert(inserts_[number - 1], *parsed);
        return true;
    }

    static bool Fail(DWORD error) {
        SetLastError(error);
        return false;
    }

    bool ignoreInserts_;
    bool keepLineBreaks_;
    std::span<const std::wstring> inserts_;
    bool ended_ = false;
};

// The system's texts are English; they serve a request for the neutral
// language, for English, and for the user's own language (the machine's
// interface language).
bool SystemHasLanguage(LANGID languageId) {
    const WORD primary = PRIMARYLANGID(languageId);
    return languageId == 0 || primary == kLangNeutral || primary == kLangEnglish ||
           languageId == GetUserDefaultLangID() || languageId == LANGIDFROMLCID(GetThreadLocale());
}

std::optional<std::wstring> Fail(DWORD error) {
    SetLastError(error);
    return std::nullopt;
}

}  // namespace

std::optional<std::wstring> FormatMessageW(DWORD flags, std::wstring_view source, DWORD messageId,
                                           LANGID languageId, std::span<const std::wstring> inserts) {
    const bool fromString = (flags & FORMAT_MESSAGE_FROM_STRING) != 0;
    const bool fromSystem = (flags & FORMAT_MESSAGE_FROM_SYSTEM) != 0;
    if (fromString == fromSystem || (fromString && (flags & FORMAT_MESSAGE_FROM_HMODULE) != 0)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (fromString) return MessageFormatter(flags, inserts).Format(source);

    // FROM_HMODULE together with FROM_SYSTEM: the layer's modules carry no
    // message tables, so the system's table answers.
    if (!SystemHasLanguage(languageId)) return Fail(ERROR_RESOURCE_LANG_NOT_FOUND);
    const std::optional<std::wstring> text = SystemMessageText(messageId);
    if (!text) return Fail(ERROR_MR_MID_NOT_FOUND);
    return MessageFormatter(flags, inserts).Format(*text);
}

}  // namespace platform
