// Console modes as terminal settings:
//   input   ENABLE_LINE_INPUT       ICANON (without it: VMIN 1, VTIME 0, and
//                                   Enter arrives as '\r', no ICRNL)
//           ENABLE_ECHO_INPUT       ECHO
//           ENABLE_PROCESSED_INPUT  ISIG
//           ENABLE_VIRTUAL_TERMINAL_INPUT   always: keys come as escape sequences
//   output  ENABLE_PROCESSED_OUTPUT OPOST
//           ENABLE_VIRTUAL_TERMINAL_PROCESSING  TERM names a terminal that is not "dumb"

#include <termios.h>

#include <cerrno>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/posix/console_stream.h"
#include "platform/posix/console_terminal.h"
#include "platform/posix/host_error.h"

namespace platform {

namespace {

DWORD InputModeOf(const termios& settings) {
    DWORD mode = ENABLE_VIRTUAL_TERMINAL_INPUT;
    if ((settings.c_lflag & ICANON) != 0) mode |= ENABLE_LINE_INPUT;
    if ((settings.c_lflag & ECHO) != 0) mode |= ENABLE_ECHO_INPUT;
    if ((settings.c_lflag & ISIG) != 0) mode |= ENABLE_PROCESSED_INPUT;
    return mode;
}

DWORD OutputModeOf(const termios& settings) {
    DWORD mode = 0;
    if ((settings.c_oflag & OPOST) != 0) mode |= ENABLE_PROCESSED_OUTPUT;
    if (posix::TerminalTakesEscapes()) mode |= ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    return mode;
}

void SetFlag(tcflag_t& flags, tcflag_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }

// original: the terminal as the program found it, whose line settings come
// back when line input is turned on again (on some hosts VMIN and VTIME
// share their slots with VEOF and VEOL).
void ApplyInputMode(termios& settings, DWORD mode, const termios& original) {
    const bool line = (mode & ENABLE_LINE_INPUT) != 0;
    SetFlag(settings.c_lflag, ICANON, line);
    SetFlag(settings.c_lflag, ECHO, (mode & ENABLE_ECHO_INPUT) != 0);
    SetFlag(settings.c_lflag, ISIG, (mode & ENABLE_PROCESSED_INPUT) != 0);
    if (line) {
        SetFlag(settings.c_iflag, ICRNL, (original.c_iflag & ICRNL) != 0);
        settings.c_cc[VEOF] = original.c_cc[VEOF];
        settings.c_cc[VEOL] = original.c_cc[VEOL];
        settings.c_cc[VMIN] = original.c_cc[VMIN];
        settings.c_cc[VTIME] = original.c_cc[VTIME];
    } else {
        SetFlag(settings.c_iflag, ICRNL, false);
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
    }
}

bool ApplySettings(int fd, const termios& settings) {
    while (::tcsetattr(fd, TCSANOW, &settings) != 0) {
        if (errno != EINTR) return posix::FailFromErrno();
    }
    return true;
}

// The stream of a handle that is a terminal, with the terminal's settings;
// nullptr (ERROR_INVALID_HANDLE) for any other handle.
posix::ConsoleStream* TerminalOf(HANDLE console, termios& settings) {
    posix::ConsoleStream* stream = posix::AnyStreamOf(console);
    if (stream == nullptr) return nullptr;
    if (posix::ProbeTerminal(stream->fd(), &settings) != posix::TerminalState::Console) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return stream;
}

}  // namespace

bool GetConsoleMode(HANDLE console, DWORD* mode) {
    termios settings{};
    posix::ConsoleStream* stream = TerminalOf(console, settings);
    if (stream == nullptr) return false;
    if (mode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    *mode = stream->kind() == posix::StreamKind::Input ? InputModeOf(settings) : OutputModeOf(settings);
    return true;
}

bool SetConsoleMode(HANDLE console, DWORD mode) {
    termios settings{};
    posix::ConsoleStream* stream = TerminalOf(console, settings);
    if (stream == nullptr) return false;
    const bool input = stream->kind() == posix::StreamKind::Input;
    if (!input && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 && !posix::TerminalTakesEscapes()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    posix::RememberOriginalSettings(stream->fd(), settings);
    if (input) {
        ApplyInputMode(settings, mode, posix::OriginalSettingsOf(stream->fd()).value_or(settings));
    } else {
        SetFlag(settings.c_oflag, OPOST, (mode & ENABLE_PROCESSED_OUTPUT) != 0);
    }
    return ApplySettings(stream->fd(), settings);
}

}  // namespace platform
