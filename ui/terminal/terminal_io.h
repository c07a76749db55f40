// The terminal the wizard runs in, through the system's console calls: keys
// one at a time, text out, its size, and whether it obeys escape sequences
// (a terminal that cannot, TERM=dumb, gets plain lines). The terminal's own
// modes come back when the object ends.
#pragma once

#include <optional>
#include <string>

#include "platform/handle.h"
#include "platform/types.h"

namespace ui::terminal {

struct Key {
    enum Kind { None, Character, Enter, Escape, Backspace, Up, Down, Left, Right, Tab, Interrupt, Closed };
    Kind kind = None;
    wchar_t character = 0;  // Character only
};

class TerminalIo {
public:
    // Takes standard input and output; nullopt when either is not a terminal.
    static std::optional<TerminalIo> Open();
    TerminalIo(TerminalIo&& other) noexcept;
    TerminalIo(const TerminalIo&) = delete;
    TerminalIo& operator=(const TerminalIo&) = delete;
    TerminalIo& operator=(TerminalIo&&) = delete;
    ~TerminalIo();

    // Whether escape sequences may be written.
    bool Sequences() const { return sequences_; }
    int Columns() const;
    int Rows() const;

    // False once the terminal is gone; later writes do nothing.
    bool Write(const std::wstring& text);
    // The next key, waiting at most `timeoutMs` (0: only a key already
    // there; -1: as long as it takes). Closed when the terminal is gone.
    Key ReadKey(int timeoutMs);
    bool Gone() const { return gone_; }

private:
    TerminalIo(platform::HANDLE input, platform::HANDLE output, platform::DWORD inputMode,
               platform::DWORD outputMode, bool sequences);
    Key TakeKey();

    platform::HANDLE input_ = nullptr;
    platform::HANDLE output_ = nullptr;
    platform::DWORD inputMode_ = 0;
    platform::DWORD outputMode_ = 0;
    bool sequences_ = false;
    bool gone_ = false;
    // Keys read but not yet taken.
    std::wstring pending_;
    bool restore_ = true;
};

}  // namespace ui::terminal
