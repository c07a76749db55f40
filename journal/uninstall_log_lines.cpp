/*
 * Splits a caller-owned file into wide-text lines. Next settles the encoding once through
 * DecideMode, then passes each call to NextUtf16Line or NextAnsiLine, which take bytes one at a
 * time from NextByte. NextByte draws on buffer_, which Buffer refills in 4096-byte reads. Every
 * outcome other than a line goes through Stop, which latches stopped_ so every later Next answers
 * nullopt at once, and records in readToEnd_ whether the reading ended cleanly at the end of the
 * file.
 */
#include "journal/uninstall_log_lines.h"

#include <string>

#include "journal/uninstall_log_format.h"
#include "platform/file.h"
#include "platform/locale.h"
#include "platform/text.h"

namespace journal::uninstall_log {

namespace {

constexpr std::size_t kReadChunk = 4096;
constexpr platform::BYTE kByteOrderMark[] = {0xFF, 0xFE};
constexpr char16_t kLineFeed = 0x000A;

// Bytes of the reader's terminator in each mode.
constexpr std::size_t kWideTerminator = 2;
constexpr std::size_t kNarrowTerminator = 1;

// Converts in two passes: the first, with no output buffer, answers the wide length, and the
// second fills a string of that length. A non-positive length or a differing second count gives
// nullopt, so empty input is answered before the conversion, where its zero length would read as a
// failure.
std::optional<std::wstring> FromThreadCodePage(const std::string& bytes) {
    if (bytes.empty()) return std::wstring();
    const int count = static_cast<int>(bytes.size());
    const int size = platform::MultiByteToWideChar(platform::CP_THREAD_ACP, 0, bytes.data(), count, nullptr, 0);
    if (size <= 0) return std::nullopt;
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    if (platform::MultiByteToWideChar(platform::CP_THREAD_ACP, 0, bytes.data(), count, text.data(), size) != size) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::optional<std::wstring> LineReader::Next() {
    if (stopped_) return std::nullopt;
    if (mode_ == Mode::Undecided) DecideMode();
    std::size_t room = kLineBufferBytes;
    if (firstLine_ && mode_ == Mode::Utf16) room -= sizeof kByteOrderMark;
    firstLine_ = false;
    return mode_ == Mode::Utf16 ? NextUtf16Line(room - kWideTerminator) : NextAnsiLine(room - kNarrowTerminator);
}

void LineReader::DecideMode() {
    Buffer(sizeof kByteOrderMark);
    // A file of fewer than two bytes reads as ANSI; position_ moves past the mark only when it is
    // there, so an unmarked file's first bytes stay text.
    const bool marked = buffer_.size() - position_ >= sizeof kByteOrderMark &&
                        buffer_[position_] == kByteOrderMark[0] && buffer_[position_ + 1] == kByteOrderMark[1];
    mode_ = marked ? Mode::Utf16 : Mode::Ansi;
    if (marked) position_ += sizeof kByteOrderMark;
}

// room: bytes the line's code units may take, its LF included.
std::optional<std::wstring> LineReader::NextUtf16Line(std::size_t room) {
    std::u16string line;
    for (;;) {
        const auto low = NextByte();
        if (!low) break;
        // An odd last byte is no code unit: the file ends before it.
        const auto high = NextByte();
        if (!high) break;
        // Checked before the unit is added, so an overlong line stops the reading as not at its
        // end, whether or not its LF follows.
        if ((line.size() + 1) * 2 > room) return Stop();
        const auto unit = static_cast<char16_t>(*low | (*high << 8));
        line += unit;
        if (unit == kLineFeed) break;
    }
    // An empty line here means no bytes were left, which is the clean end; a failed read stops as
    // not at the end and drops any part of a line read before it.
    if (failed_ || line.empty()) return Stop(!failed_);
    return platform::Utf16ToWide(line);
}

std::optional<std::wstring> LineReader::NextAnsiLine(std::size_t room) {
    std::string line;
    for (;;) {
        const auto byte = NextByte();
        if (!byte) break;
        if (line.size() + 1 > room) return Stop();
        line += static_cast<char>(*byte);
        if (*byte == '\n') break;
    }
    if (failed_ || line.empty()) return Stop(!failed_);
    auto text = FromThreadCodePage(line);
    if (!text) return Stop();
    return text;
}

std::optional<platform::BYTE> LineReader::NextByte() {
    Buffer(1);
    if (position_ >= buffer_.size()) return std::nullopt;
    return buffer_[position_++];
}

void LineReader::Buffer(std::size_t count) {
    // Each round drops the consumed bytes and appends up to kReadChunk; a failed read counts as
    // zero bytes, so it sets ended_ as well.
    while (buffer_.size() - position_ < count && !ended_ && !failed_) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(position_));
        position_ = 0;
        const std::size_t kept = buffer_.size();
        buffer_.resize(kept + kReadChunk);
        platform::DWORD read = 0;
        if (!platform::ReadFile(file_, buffer_.data() + kept, static_cast<platform::DWORD>(kReadChunk), &read)) {
            failed_ = true;
            read = 0;
        }
        buffer_.resize(kept + read);
        if (read == 0) ended_ = true;
    }
}

std::optional<std::wstring> LineReader::Stop(bool atEnd) {
    stopped_ = true;
    readToEnd_ = atEnd;
    return std::nullopt;
}

}  // namespace journal::uninstall_log
