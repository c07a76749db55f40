// The lines of an uninstall log as the log's reader sees them: the first two
// bytes decide between UTF-16LE text (after the byte order mark FF FE) and
// 8-bit text of the thread's ANSI code page; a line ends after its LF or at
// the end of the file, and must fit the reader's line buffer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/types.h"

namespace journal::uninstall_log {

class LineReader {
public:
    // The file stays owned by the caller.
    explicit LineReader(platform::HANDLE file) : file_(file) {}

    // The next line with its line end, as wide text. nullopt ends the
    // reading for good: the end of the file, a failed read, a line that does
    // not fit the buffer, or 8-bit text the code page cannot convert. A line
    // cut short by a failed read is dropped.
    std::optional<std::wstring> Next();

    // After Next has answered nullopt: true when that was the end of the
    // file, false when a line could not be taken (a failed read, a line too
    // long for the buffer, text the code page cannot convert).
    bool ReadToEnd() const { return readToEnd_; }

private:
    enum class Mode { Undecided, Utf16, Ansi };

    void DecideMode();
    std::optional<std::wstring> NextUtf16Line(std::size_t room);
    std::optional<std::wstring> NextAnsiLine(std::size_t room);
    // The next byte; nullopt at the end of the file or after a failed read.
    std::optional<platform::BYTE> NextByte();
    // At least count bytes buffered, unless the file ends or a read fails.
    void Buffer(std::size_t count);
    // Ends the reading for good; atEnd: because the file has no more lines.
    std::optional<std::wstring> Stop(bool atEnd = false);

    platform::HANDLE file_;
    Mode mode_ = Mode::Undecided;
    bool firstLine_ = true;
    bool stopped_ = false;
    bool ended_ = false;   // the file has no more bytes
    bool failed_ = false;  // a read failed
    bool readToEnd_ = false;
    std::vector<platform::BYTE> buffer_;
    std::size_t position_ = 0;
};

}  // namespace journal::uninstall_log
