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
#include "platform/message_insert.h"
#include "platform/posix/system_messages.h"

namespace platform {

namespace {

constexpr WORD kLangNeutral = 0x00;
constexpr WORD kLangEnglish = 0x09;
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
