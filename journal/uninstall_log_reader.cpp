// Reading an uninstall log: where its installation went, what it was, and
// the changes it made. The reading stops at
// the first line it cannot understand, keeps what it had read until then and
// tells where it stopped.
//
// A line longer than the reader's 1024-byte buffer ends the reading like any
// other bad line: the writer never makes one, so such a file was changed by
// hand or damaged, and nothing after that point can be trusted. A line is
// also taken only up to a NUL character in it, as text is everywhere else.
#include "journal/uninstall_log_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "journal/uninstall_log_format.h"
#include "journal/uninstall_log_lines.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/locale.h"
#include "platform/path.h"

namespace journal {

namespace {

namespace log = uninstall_log;

// Space or blank by the system's character typing: space, tab, CR, LF, the
// no-break spaces...
bool IsWhiteSpace(wchar_t c) {
    platform::WORD type = 0;
    return platform::GetStringTypeW(platform::CT_CTYPE1, &c, 1, &type) &&
           (type & (platform::C1_SPACE | platform::C1_BLANK)) != 0;
}

std::wstring_view TrimEnd(std::wstring_view text) {
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::wstring_view TrimStart(std::wstring_view text) {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    return text;
}

std::wstring_view UpToNul(std::wstring_view text) {
    return text.substr(0, text.find(L'\0'));
}

// The fields of an entry line, read as formatted input reads them: white
// space may precede each field, numbers take an optional sign.
class FieldScanner {
public:
    explicit FieldScanner(std::wstring_view text) : text_(text) {}

    std::optional<std::int64_t> Decimal() { return Number(10); }
    std::optional<std::int64_t> Hexadecimal() { return Number(16); }

    std::optional<wchar_t> Character() {
        SkipWhiteSpace();
        if (text_.empty()) return std::nullopt;
        const wchar_t c = text_.front();
        text_.remove_prefix(1);
        return c;
    }

    std::wstring_view Word() {
        SkipWhiteSpace();
        std::size_t length = 0;
        while (length < text_.size() && !IsWhiteSpace(text_[length])) ++length;
        const std::wstring_view word = text_.substr(0, length);
        text_.remove_prefix(length);
        return word;
    }

    std::wstring_view Rest() { return TrimStart(text_); }

private:
    void SkipWhiteSpace() { text_ = TrimStart(text_); }

    static int DigitValue(wchar_t c) {
        if (c >= L'0' && c <= L'9') return c - L'0';
        if (c >= L'a' && c <= L'f') return c - L'a' + 10;
        if (c >= L'A' && c <= L'F') return c - L'A' + 10;
        return 99;
    }

    bool HasDigit(std::size_t at, int base) const { return at < text_.size() && DigitValue(text_[at]) < base; }

    // nullopt when no digit follows or the number does not fit 32 bits.
    std::optional<std::int64_t> Number(int base) {
        SkipWhiteSpace();
        std::size_t at = 0;
        const bool negative = at < text_.size() && text_[at] == L'-';
        if (at < text_.size() && (text_[at] == L'-' || text_[at] == L'+')) ++at;
        const std::wstring_view prefix = text_.substr(at, 2);
        if (base == 16 && (prefix == L"0x" || prefix == L"0X") && HasDigit(at + 2, base)) at += 2;
        if (!HasDigit(at, base)) return std::nullopt;
        std::int64_t value = 0;
        for (; HasDigit(at, base); ++at) {
            value = value * base + DigitValue(text_[at]);
            if (value > 0xFFFFFFFFll) return std::nullopt;
        }
        text_.remove_prefix(at);
        return negative ? -value : value;
    }

    std::wstring_view text_;
};

constexpr std::int64_t kLastKindAndValue = 0x7FF;  // kinds 0 to 7

// "0001:0101:1 -- C:\X\Y.exe"; nullopt for anything else.
std::optional<ChangeEntry> ParseEntry(std::wstring_view line) {
    FieldScanner fields(line);
    const auto index = fields.Decimal();
    if (!index || *index < 0 || fields.Character() != L':') return std::nullopt;
    const auto kindAndValue = fields.Hexadecimal();
    if (!kindAndValue || *kindAndValue < 0 || *kindAndValue > kLastKindAndValue) return std::nullopt;
    if (fields.Character() != L':') return std::nullopt;
    const auto result = fields.Character();
    if (result != L'0' && result != L'1') return std::nullopt;
    if (fields.Word() != log::kPathSeparator) return std::nullopt;

    ChangeEntry entry;
    entry.kind = static_cast<ChangeKind>(*kindAndValue >> 8);
    const auto value = static_cast<std::int32_t>(*kindAndValue & 0xFF);
    entry.value = value == 0xFF ? -1 : value;
    entry.succeeded = result == L'1';
    // The registry entries' texts are written anew by the writer.
    if (entry.kind != UninstallKey && entry.kind != Associations) entry.path = fields.Rest();
    return entry;
}

bool IsHeaderLine(std::wstring_view line) { return line.size() >= 2 && line.substr(0, 2) == L"//"; }

std::wstring_view HeaderText(std::wstring_view line) {
    line.remove_prefix(std::min(line.find_first_not_of(L'/'), line.size()));
    return TrimStart(line);
}

// What follows the first occurrence of the marker; nullopt without it. A
// line that ends with the marker loses the marker's own trailing blank to
// the trimming of the line ("Shortcut Path : " of an empty shortcut folder):
// it still carries the marker, with nothing after it, so that such a log,
// which the writer produces, is read to its end and keeps its entries.
std::optional<std::wstring_view> AfterMarker(std::wstring_view text, std::wstring_view marker) {
    const std::size_t at = text.find(marker);
    if (at != std::wstring_view::npos) return text.substr(at + marker.size());
    const std::wstring_view trimmed = marker.substr(0, marker.find_last_not_of(L' ') + 1);
    if (trimmed.size() < marker.size() && text.size() >= trimmed.size() &&
        text.substr(text.size() - trimmed.size()) == trimmed) {
        return std::wstring_view{};
    }
    return std::nullopt;
}

bool IsVersionOne(std::wstring_view header) {
    const auto rest = AfterMarker(header, log::kVersionMarker);
    if (!rest) return false;
    return FieldScanner(*rest).Decimal() == log::kVersion;
}

// The product and version of the earlier installation, without the update
// note that its own log may have carried.
std::optional<std::wstring> InstallText(std::wstring_view header) {
    auto rest = AfterMarker(header, log::kInstallMarker);
    if (!rest) return std::nullopt;
    rest = rest->substr(0, rest->find(log::kPathSeparator));
    return std::wstring(TrimStart(TrimEnd(*rest)));
}

// nullopt without the marker; empty when the folder no longer exists.
std::optional<std::wstring> ExistingFolder(std::wstring_view header, std::wstring_view marker) {
    const auto rest = AfterMarker(header, marker);
    if (!rest) return std::nullopt;
    std::wstring folder(TrimStart(TrimEnd(*rest)));
    if (!platform::PathIsDirectoryW(folder.c_str())) folder.clear();
    return folder;
}

// Reads the lines of file into read; stops at the first line it cannot
// understand and answers its number, or nullopt at the end of the file.
std::optional<std::size_t> ReadLines(platform::HANDLE file, UninstallLog& read) {
    log::LineReader lines(file);
    bool versionOne = false;
    for (std::size_t number = 0;; ++number) {
        const auto next = lines.Next();
        if (!next) return lines.ReadToEnd() ? std::nullopt : std::optional(number);
        const std::wstring_view text = UpToNul(*next);
        if (text.empty()) continue;
        const std::wstring_view line = TrimEnd(text);
        if (!IsHeaderLine(line)) {
            if (!versionOne) return number;
            auto entry = ParseEntry(line);
            if (!entry) return number;
            read.entries.push_back(std::move(*entry));
            continue;
        }
        const std::wstring_view header = HeaderText(line);
        switch (number) {
        case 0:
            versionOne = IsVersionOne(header);
            if (!versionOne) return number;
            break;
        case 2:
            if (auto installText = InstallText(header)) {
                read.installText = std::move(*installText);
            } else {
                return number;
            }
            break;
        case 3:
            if (auto folder = ExistingFolder(header, log::kInstallPathMarker)) {
                read.installFolder = std::move(*folder);
            } else {
                return number;
            }
            break;
        case 4:
            if (auto folder = ExistingFolder(header, log::kShortcutPathMarker)) {
                read.shortcutFolder = std::move(*folder);
            } else {
                return number;
            }
            break;
        default:
            break;  // the warning and the rule carry no data
        }
    }
}

}  // namespace

UninstallLog ReadUninstallLog(const std::wstring& path) {
    UninstallLog read;
    platform::UniqueHandle file(platform::CreateFileW(path.c_str(), platform::GENERIC_READ, platform::FILE_SHARE_READ,
                                                      platform::OPEN_EXISTING, platform::FILE_ATTRIBUTE_NORMAL));
    read.stoppedAtLine = file ? ReadLines(file.get(), read) : std::optional<std::size_t>(0);
    return read;
}

}  // namespace journal
