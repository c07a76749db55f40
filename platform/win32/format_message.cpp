// Message formatting through the system's FormatMessageW, with the inserts
// handed over as an argument array of text pointers.
//
// The system cannot know how long that array is, nor that its entries are
// texts: an insert number beyond the array, or a conversion that reads its
// argument as a number, a character or an 8-bit text, would read what is
// not there. The format is therefore checked first (for the system's own
// texts, the text as fetched without inserts), and such formats are
// refused with ERROR_INVALID_PARAMETER. Numeric conversions of inserts that
// are numbers are formatted first (format_message_numbers.h).
#include <cstdarg>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/locale.h"
#include "platform/win32/format_message_numbers.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

std::optional<std::wstring> Fail(DWORD error) {
    ::SetLastError(error);
    return std::nullopt;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Width and precision of an insert beyond this are refused rather than
// handed to the system, as the layer's other implementation does.
constexpr unsigned kMaxFieldWidth = 4096;

// Skips the digits of a width or precision; false when the number is
// beyond kMaxFieldWidth.
bool SkipFieldNumber(std::wstring_view pattern, std::size_t& pos) {
    unsigned value = 0;
    for (; pos < pattern.size() && IsDigit(pattern[pos]); ++pos) {
        value = value * 10 + static_cast<unsigned>(pattern[pos] - L'0');
        if (value > kMaxFieldWidth) return false;
    }
    return true;
}

// Whether an insert's conversion ("s", "-10s", ".2ls", ...) takes a wide
// text, the only kind of argument the inserts are.
bool TakesText(std::wstring_view pattern) {
    std::size_t pos = pattern.find_first_not_of(L"-+ #0");
    if (pos == std::wstring_view::npos) return false;
    if (!SkipFieldNumber(pattern, pos)) return false;
    if (pos < pattern.size() && pattern[pos] == L'.') {
        ++pos;
        if (!SkipFieldNumber(pattern, pos)) return false;
    }
    const std::wstring_view conversion = pattern.substr(pos);
    return conversion == L"s" || conversion == L"ls" || conversion == L"ws";
}

// True when every insert of the format (up to "%0", where the message
// ends) names one of count texts with a conversion that takes a text.
bool InsertsFit(std::wstring_view format, std::size_t count) {
    std::size_t pos = 0;
    while ((pos = format.find(L'%', pos)) != std::wstring_view::npos) {
        if (++pos == format.size()) break;
        const wchar_t c = format[pos++];
        if (c == L'0') break;
        if (c < L'1' || c > L'9') continue;  // an escape: "%%", "%n", "%!", ...
        std::size_t number = static_cast<std::size_t>(c - L'0');
        if (pos < format.size() && IsDigit(format[pos])) {
            number = number * 10 + static_cast<std::size_t>(format[pos++] - L'0');
        }
        if (number > count) return false;
        if (pos < format.size() && format[pos] == L'!') {
            const std::size_t close = format.find(L'!', pos + 1);
            if (close == std::wstring_view::npos || !TakesText(format.substr(pos + 1, close - pos - 1))) return false;
            pos = close + 1;
        }
    }
    return true;
}

// A format whose message ends before any character ("", "%0..."). The
// system's function reports an empty result as a failure (its count is 0),
// so the layer answers those itself.
bool IsEmptyMessage(std::wstring_view format) { return format.empty() || format.starts_with(L"%0"); }

// One call of the system's function into a buffer it allocates. An empty
// result is an empty text when the system reports no error.
std::optional<std::wstring> SystemFormat(DWORD flags, const wchar_t* format, DWORD messageId, LANGID languageId,
                                         const ::DWORD_PTR* arguments) {
    wchar_t* buffer = nullptr;
    ::SetLastError(ERROR_SUCCESS);
    const ::DWORD length = ::FormatMessageW(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER, format, messageId, languageId,
                                            reinterpret_cast<wchar_t*>(&buffer), 0,
                                            reinterpret_cast<va_list*>(const_cast<::DWORD_PTR*>(arguments)));
    const DWORD error = ::GetLastError();
    std::optional<std::wstring> text;
    if (length != 0 && buffer != nullptr) text.emplace(buffer, length);
    if (buffer != nullptr) ::LocalFree(buffer);
    if (text) return text;
    if (error == ERROR_SUCCESS) return std::wstring();
    return Fail(error);
}

}  // namespace

std::optional<std::wstring> FormatMessageW(DWORD flags, std::wstring_view source, DWORD messageId,
                                           LANGID languageId, std::span<const std::wstring> inserts) {
    const bool fromString = (flags & FORMAT_MESSAGE_FROM_STRING) != 0;
    const bool fromSystem = (flags & FORMAT_MESSAGE_FROM_SYSTEM) != 0;
    if (fromString == fromSystem || (fromString && (flags & FORMAT_MESSAGE_FROM_HMODULE) != 0)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // FROM_HMODULE with FROM_SYSTEM: the installer's modules carry no
    // message tables, so the system's table answers.
    const DWORD passed = flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_SYSTEM |
                                  FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK);
    // The system reads the format up to its first zero.
    const std::wstring format(source);
    if (fromString && IsEmptyMessage(format.c_str())) return std::wstring();
    const wchar_t* formatText = fromString ? format.c_str() : nullptr;
    if ((flags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0) {
        return SystemFormat(passed, formatText, messageId, languageId, nullptr);
    }

    std::optional<std::wstring> checked = std::wstring(format.c_str());
    if (fromSystem) {
        checked = SystemFormat(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, messageId,
                               languageId, nullptr);
        if (!checked) return std::nullopt;
    }
    // Numeric inserts become texts; the rewritten format is then one of ours.
    const std::optional<win32::TextualFormat> textual = win32::TextualiseNumbers(*checked, inserts);
    if (!textual) return Fail(ERROR_INVALID_PARAMETER);
    DWORD flagsNow = passed;
    if (textual->format != *checked) {
        flagsNow = (passed & ~static_cast<DWORD>(FORMAT_MESSAGE_FROM_SYSTEM)) | FORMAT_MESSAGE_FROM_STRING;
        formatText = textual->format.c_str();
    }
    if (!InsertsFit(textual->format, textual->inserts.size())) return Fail(ERROR_INVALID_PARAMETER);

    std::vector<::DWORD_PTR> arguments;
    arguments.reserve(textual->inserts.size());
    for (const std::wstring& insert : textual->inserts) {
        arguments.push_back(reinterpret_cast<::DWORD_PTR>(insert.c_str()));
    }
    return SystemFormat(flagsNow | FORMAT_MESSAGE_ARGUMENT_ARRAY, formatText, messageId, languageId, arguments.data());
}

}  // namespace platform
