// Reading the console: UTF-8 from the terminal becomes wide characters. A
// character whose bytes are split between two host reads waits for the rest;
// in key-by-key input an escape sequence (an arrow, a function key) is handed
// out whole when its rest follows within a moment, as a terminal sends it.

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/posix/console_stream.h"
#include "platform/posix/console_terminal.h"
#include "platform/posix/console_text.h"
#include "platform/posix/host_error.h"
#include "platform/text.h"

namespace platform {

namespace posix {

namespace {

// How long the rest of an escape sequence may take to follow its start. A
// person pressing Esc and then '[' is far slower than this.
constexpr int kEscapeSequenceGapMs = 20;

bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

// Waits until fd can be read, up to timeoutMs (-1: without end); false when
// the time ran out.
bool WaitReadable(int fd, int timeoutMs) {
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int result = ::poll(&ready, 1, timeoutMs);
        if (result < 0 && errno == EINTR) continue;
        // An error shows in the read that follows.
        return result != 0;
    }
}

}  // namespace

ConsoleInput::Chunk ConsoleInput::ReadChunk(int timeoutMs, bool lineMode) {
    if (timeoutMs >= 0 && !WaitReadable(fd_, timeoutMs)) return Chunk::Timeout;
    std::array<char, 4096> bytes{};
    for (;;) {
        const ssize_t got = ::read(fd_, bytes.data(), bytes.size());
        if (got > 0) {
            Decode(std::string_view(bytes.data(), static_cast<std::size_t>(got)), lineMode);
            return Chunk::Data;
        }
        if (got == 0) return Chunk::Ended;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Someone made the descriptor non-blocking: wait as a blocking read would.
            if (!WaitReadable(fd_, timeoutMs)) return Chunk::Timeout;
            continue;
        }
        // EIO: the terminal hung up.
        if (errno == EIO) {
            SetLastError(ERROR_BROKEN_PIPE);
        } else {
            FailFromErrno();
        }
        return Chunk::Failed;
    }
}

void ConsoleInput::Decode(std::string_view bytes, bool lineMode) {
    undecoded_.append(bytes);
    const std::size_t complete = CompleteUtf8Length(undecoded_);
    const std::wstring text = Utf8ToWide(std::string_view(undecoded_).substr(0, complete));
    undecoded_.erase(0, complete);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A line ends in "\r\n" as Enter gives it on the console.
        if (lineMode && text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) decoded_ += L'\r';
        decoded_ += text[i];
    }
    pending_ = decoded_.size();
}

void ConsoleInput::CompleteEscapeSequence() {
    while (EndsInsideEscapeSequence(decoded_)) {
        if (ReadChunk(kEscapeSequenceGapMs, false) != Chunk::Data) return;
    }
}

void ConsoleInput::Deliver(wchar_t* buffer, DWORD count, DWORD* read) {
    const std::size_t n = std::min<std::size_t>(count, decoded_.size());
    std::copy_n(decoded_.begin(), n, buffer);
    decoded_.erase(0, n);
    pending_ = decoded_.size();
    if (read != nullptr) *read = static_cast<DWORD>(n);
}

bool ConsoleInput::Read(wchar_t* buffer, DWORD count, DWORD* read, bool lineMode) {
    std::lock_guard lock(mutex_);
    if (decoded_.empty()) {
        while (decoded_.empty()) {
            const Chunk chunk = ReadChunk(-1, lineMode);
            if (chunk == Chunk::Failed) return false;
            if (chunk == Chunk::Ended) {
                // A character cut off by the end is no character.
                decoded_ += Utf8ToWide(undecoded_);
                undecoded_.clear();
                pending_ = decoded_.size();
                if (decoded_.empty()) return Fail(ERROR_BROKEN_PIPE);
            }
        }
        if (!lineMode) CompleteEscapeSequence();
    }
    Deliver(buffer, count, read);
    return true;
}

}  // namespace posix

bool ReadConsoleW(HANDLE input, wchar_t* buffer, DWORD count, DWORD* read, void* /*reserved*/) {
    if (read != nullptr) *read = 0;
    posix::ConsoleStream* stream = posix::StreamOf(input, posix::StreamKind::Input);
    if (stream == nullptr) return false;
    if (buffer == nullptr && count > 0) return posix::Fail(ERROR_INVALID_PARAMETER);
    if (count == 0) return true;
    termios settings{};
    switch (posix::ProbeTerminal(stream->fd(), &settings)) {
    case posix::TerminalState::Console: break;
    // What the terminal sent before it went is still handed out.
    case posix::TerminalState::Gone:
        if (stream->input().HasPending()) break;
        return posix::Fail(ERROR_BROKEN_PIPE);
    case posix::TerminalState::NotConsole: return posix::Fail(ERROR_INVALID_HANDLE);
    }
    return stream->input().Read(buffer, count, read, (settings.c_lflag & ICANON) != 0);
}

}  // namespace platform
