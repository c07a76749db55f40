// The console's size: the terminal's columns and rows.

#include <sys/ioctl.h>

#include <algorithm>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/posix/console_stream.h"
#include "platform/posix/console_terminal.h"

namespace platform {

namespace {

// What a terminal that does not tell its size is taken to be.
constexpr short kDefaultColumns = 80;
constexpr short kDefaultRows = 24;

short Clamped(unsigned short value) { return static_cast<short>(std::min<unsigned>(value, 0x7FFF)); }

}  // namespace

bool GetConsoleScreenBufferInfo(HANDLE output, CONSOLE_SCREEN_BUFFER_INFO* info) {
    posix::ConsoleStream* stream = posix::StreamOf(output, posix::StreamKind::Output);
    if (stream == nullptr) return false;
    if (posix::ProbeTerminal(stream->fd(), nullptr) != posix::TerminalState::Console) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (info == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    winsize size{};
    short columns = kDefaultColumns;
    short rows = kDefaultRows;
    if (::ioctl(stream->fd(), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        columns = Clamped(size.ws_col);
        rows = Clamped(size.ws_row);
    }
    *info = CONSOLE_SCREEN_BUFFER_INFO{};
    info->dwSize = {columns, rows};
    info->wAttributes = 0x07;  // light grey on black, the console's default
    info->srWindow = {0, 0, static_cast<short>(columns - 1), static_cast<short>(rows - 1)};
    info->dwMaximumWindowSize = {columns, rows};
    return true;
}

}  // namespace platform
