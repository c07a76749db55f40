// The standard handles and waiting on the input handle.

#include "platform/posix/console_stream.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/posix/host_error.h"
#include "platform/sync.h"

namespace platform {

namespace posix {

namespace {

// Created on first use and never deleted (see ConsoleStream's delete).
ConsoleStream* StandardStream(DWORD which) {
    switch (which) {
    case STD_INPUT_HANDLE: {
        static auto* const input = new ConsoleStream(STDIN_FILENO, StreamKind::Input);
        return input;
    }
    case STD_OUTPUT_HANDLE: {
        static auto* const output = new ConsoleStream(STDOUT_FILENO, StreamKind::Output);
        return output;
    }
    case STD_ERROR_HANDLE: {
        static auto* const error = new ConsoleStream(STDERR_FILENO, StreamKind::Output);
        return error;
    }
    default: return nullptr;
    }
}

// The longest single poll of a wait, and the rest of it after an interruption.
int PollTimeout(DWORD timeout, std::chrono::steady_clock::time_point end) {
    if (timeout == INFINITE) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    return left.count() > INT_MAX ? INT_MAX : static_cast<int>(left.count());
}

}  // namespace

ConsoleStream* AnyStreamOf(HANDLE handle) {
    auto* stream = handle == nullptr || handle == INVALID_HANDLE_VALUE ? nullptr
                                                                       : dynamic_cast<ConsoleStream*>(handle);
    if (stream == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    return stream;
}

ConsoleStream* StreamOf(HANDLE handle, StreamKind kind) {
    auto* stream = AnyStreamOf(handle);
    if (stream != nullptr && stream->kind() != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return stream;
}

DWORD ConsoleStream::Wait(DWORD timeout) {
    if (kind_ == StreamKind::Output || input_.HasPending()) return WAIT_OBJECT_0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    for (;;) {
        pollfd ready{fd_, POLLIN, 0};
        const int result = ::poll(&ready, 1, PollTimeout(timeout, end));
        if (result < 0 && errno == EINTR) continue;
        if (result < 0) {
            FailFromErrno();
            return WAIT_FAILED;
        }
        if (result == 0) {
            // A long wait is polled in pieces; only its end is a timeout.
            if (PollTimeout(timeout, end) > 0) continue;
            return WAIT_TIMEOUT;
        }
        if ((ready.revents & POLLNVAL) != 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        // A hang-up or an error is signalled too: the read that follows
        // reports it.
        return WAIT_OBJECT_0;
    }
}

}  // namespace posix

HANDLE GetStdHandle(DWORD which) {
    posix::ConsoleStream* stream = posix::StandardStream(which);
    if (stream == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return stream;
}

}  // namespace platform
