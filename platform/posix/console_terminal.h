// What the host says about the terminal behind a stream, and the terminal
// settings a program found when it started, put back when it ends.
#pragma once

#include <termios.h>

#include <optional>

namespace platform::posix {

enum class TerminalState {
    Console,     // a terminal
    Gone,        // a terminal that hung up (its other side closed)
    NotConsole,  // a pipe, a file, a closed descriptor
};

// The state of fd; for a terminal also its settings.
TerminalState ProbeTerminal(int fd, termios* settings);

// The terminal obeys escape sequences: TERM is set, not empty and not "dumb".
bool TerminalTakesEscapes();

// Remembers fd's terminal settings as they are before the first change this
// process makes to that terminal, and arranges for them to come back at exit.
void RememberOriginalSettings(int fd, const termios& current);
// The settings remembered for fd's terminal, if any.
std::optional<termios> OriginalSettingsOf(int fd);
// Puts back every remembered terminal's settings. Also used on the way out
// when a signal ends the process.
void RestoreOriginalSettings();

}  // namespace platform::posix
