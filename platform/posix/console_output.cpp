// Writing to the console: the characters as UTF-8, every byte of them.

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/posix/console_stream.h"
#include "platform/posix/console_terminal.h"
#include "platform/posix/console_text.h"
#include "platform/posix/host_error.h"

namespace platform {

namespace {

bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

// Holds SIGPIPE back from the calling thread while it lives, so a write to
// a reader that has gone fails with EPIPE instead of ending the process; a
// SIGPIPE such a write raised is taken away before the thread sees it.
class SigpipeHeldBack {
public:
    SigpipeHeldBack() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    SigpipeHeldBack(const SigpipeHeldBack&) = delete;
    SigpipeHeldBack& operator=(const SigpipeHeldBack&) = delete;
    ~SigpipeHeldBack() {
        if (raised_ && !wasPending_) {
            const timespec now{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    void Raised() { raised_ = true; }

private:
    sigset_t pipe_;
    sigset_t previous_;
    bool wasPending_ = false;
    bool raised_ = false;
};

// Writes all of bytes, through partial writes and interruptions.
bool WriteAll(int fd, const std::string& bytes) {
    SigpipeHeldBack held;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote > 0) {
            done += static_cast<std::size_t>(wrote);
            continue;
        }
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{fd, POLLOUT, 0};
            while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
            }
            continue;
        }
        if (wrote < 0 && errno == EPIPE) held.Raised();
        // EPIPE: the reader has gone; EIO: the terminal hung up.
        if (wrote == 0 || errno == EPIPE || errno == EIO) return Fail(ERROR_BROKEN_PIPE);
        return posix::FailFromErrno();
    }
    return true;
}

}  // namespace

bool WriteConsoleW(HANDLE output, const wchar_t* text, DWORD count, DWORD* written, void* /*reserved*/) {
    if (written != nullptr) *written = 0;
    posix::ConsoleStream* stream = posix::StreamOf(output, posix::StreamKind::Output);
    if (stream == nullptr) return false;
    if (text == nullptr && count > 0) return Fail(ERROR_INVALID_PARAMETER);
    switch (posix::ProbeTerminal(stream->fd(), nullptr)) {
    case posix::TerminalState::Console: break;
    case posix::TerminalState::Gone: return Fail(ERROR_BROKEN_PIPE);
    case posix::TerminalState::NotConsole: return Fail(ERROR_INVALID_HANDLE);
    }
    const std::string bytes = posix::ConsoleUtf8(std::wstring_view(text == nullptr ? L"" : text, count));
    std::lock_guard lock(stream->writeLock());
    if (!WriteAll(stream->fd(), bytes)) return false;
    if (written != nullptr) *written = count;
    return true;
}

}  // namespace platform
