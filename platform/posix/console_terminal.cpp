#include "platform/posix/console_terminal.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform::posix {

namespace {

struct SavedTerminal {
    int fd;
    dev_t device;  // the terminal itself: stdin and stdout often share one
    termios settings;
};

struct SavedTerminals {
    std::mutex mutex;
    std::vector<SavedTerminal> terminals;
    bool restoreAtExit = false;
};

// Never destroyed: the exit handler and the control-event thread use it
// while static objects are being torn down.
SavedTerminals& Saved() {
    static auto* saved = new SavedTerminals;
    return *saved;
}

dev_t DeviceOf(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? status.st_rdev : static_cast<dev_t>(-1);
}

void RestoreAtExit() { RestoreOriginalSettings(); }

}  // namespace

TerminalState ProbeTerminal(int fd, termios* settings) {
    termios current{};
    if (::tcgetattr(fd, &current) == 0) {
        if (settings != nullptr) *settings = current;
        return TerminalState::Console;
    }
    // A hung-up terminal answers every request with EIO.
    return errno == EIO ? TerminalState::Gone : TerminalState::NotConsole;
}

bool TerminalTakesEscapes() {
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

void RememberOriginalSettings(int fd, const termios& current) {
    auto& saved = Saved();
    const dev_t device = DeviceOf(fd);
    std::lock_guard lock(saved.mutex);
    for (const auto& terminal : saved.terminals) {
        if (terminal.device == device) return;
    }
    saved.terminals.push_back({fd, device, current});
    if (!saved.restoreAtExit) saved.restoreAtExit = std::atexit(RestoreAtExit) == 0;
}

std::optional<termios> OriginalSettingsOf(int fd) {
    auto& saved = Saved();
    const dev_t device = DeviceOf(fd);
    std::lock_guard lock(saved.mutex);
    for (const auto& terminal : saved.terminals) {
        if (terminal.device == device) return terminal.settings;
    }
    return std::nullopt;
}

void RestoreOriginalSettings() {
    auto& saved = Saved();
    std::lock_guard lock(saved.mutex);
    if (saved.terminals.empty()) return;
    // A program in a background job must not stop at its very end for
    // changing the terminal: SIGTTOU is held back while the settings return.
    sigset_t block, previous;
    sigemptyset(&block);
    sigaddset(&block, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &block, &previous);
    for (const auto& terminal : saved.terminals) {
        while (::tcsetattr(terminal.fd, TCSANOW, &terminal.settings) != 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace platform::posix
