/*
 * Wraps the console's standard input and output handles. Open saves their modes, switches input to
 * raw key-by-key reading with virtual-terminal input, and asks output to process escape sequences;
 * the destructor puts the saved modes back. ReadKey waits on the input handle and stores up to 64
 * characters a read in pending_, and TakeKey turns the front of that buffer into one Key at a
 * time. A failed write or read sets gone_. After that, writes do nothing, and reads give Closed
 * once pending_ is empty.
 */
#include "ui/terminal/terminal_io.h"

#include <algorithm>
#include <cwctype>
#include <utility>

#include "platform/console.h"
#include "platform/sync.h"

namespace ui::terminal {

namespace {

using namespace platform;

constexpr wchar_t kEscape = 0x1B;

}  // namespace

std::optional<TerminalIo> TerminalIo::Open() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD inputMode = 0;
    DWORD outputMode = 0;
    // GetConsoleMode fails on a handle that is not a console, for example a redirected one, so
    // nullopt is returned before any mode changes.
    if (!GetConsoleMode(input, &inputMode) || !GetConsoleMode(output, &outputMode)) return std::nullopt;
    // Keys one at a time, unechoed, Ctrl+C as a key the wizard answers.
    const DWORD raw = (inputMode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT)) |
                      ENABLE_VIRTUAL_TERMINAL_INPUT;
    // If raw input cannot be set, nothing has changed yet and no object is made, so there are no
    // modes to restore.
    if (!SetConsoleMode(input, raw)) return std::nullopt;
    // A refusal here does not stop Open: sequences_ records it, and Sequences() reports it to the
    // wizard.
    const bool sequences = SetConsoleMode(output, outputMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    return TerminalIo(input, output, inputMode, outputMode, sequences);
}

TerminalIo::TerminalIo(HANDLE input, HANDLE output, DWORD inputMode, DWORD outputMode, bool sequences)
    : input_(input), output_(output), inputMode_(inputMode), outputMode_(outputMode), sequences_(sequences) {}

TerminalIo::TerminalIo(TerminalIo&& other) noexcept
    : input_(other.input_),
      output_(other.output_),
      inputMode_(other.inputMode_),
      outputMode_(other.outputMode_),
      sequences_(other.sequences_),
      gone_(other.gone_),
      pending_(std::move(other.pending_)) {
    // Only the new object restores the modes (its restore_ keeps its default of true), so the
    // modes are restored once, not twice.
    other.restore_ = false;
}

TerminalIo::~TerminalIo() {
    if (!restore_) return;
    SetConsoleMode(input_, inputMode_);
    SetConsoleMode(output_, outputMode_);
}

int TerminalIo::Columns() const {
    CONSOLE_SCREEN_BUFFER_INFO info;
    // The size is that of the visible window, not of the buffer: Left 0 and Right 119 give 120
    // columns. The fallback is 80 columns by 24 rows when the information cannot be read.
    if (!GetConsoleScreenBufferInfo(output_, &info)) return 80;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

int TerminalIo::Rows() const {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output_, &info)) return 24;
    return info.srWindow.Bottom - info.srWindow.Top + 1;
}

bool TerminalIo::Write(const std::wstring& text) {
    // Empty text writes nothing but still reports whether the terminal is gone.
    if (gone_ || text.empty()) return !gone_;
    DWORD written = 0;
    if (!WriteConsoleW(output_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) gone_ = true;
    return !gone_;
}

Key TerminalIo::ReadKey(int timeoutMs) {
    if (pending_.empty()) {
        if (gone_) return {Key::Closed};
        const DWORD wait = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
        // A timeout or a failed wait gives a None key without marking the terminal as gone.
        if (WaitForSingleObject(input_, wait) != WAIT_OBJECT_0) return {};
        wchar_t keys[64];
        DWORD read = 0;
        if (!ReadConsoleW(input_, keys, 64, &read, nullptr)) {
            gone_ = true;
            return {Key::Closed};
        }
        // Characters left after this key stay in pending_ for later calls, which then return
        // without waiting.
        pending_.append(keys, read);
    }
    return TakeKey();
}

// One key from what was read: a character, a control character, or an
// escape sequence (the arrows are known; other sequences are no key).
Key TerminalIo::TakeKey() {
    if (pending_.empty()) return {};
    const wchar_t first = pending_[0];
    if (first == kEscape) {
        // Only ESC followed by '[' or 'O' and at least one more character is parsed as a sequence.
        // A lone ESC, or ESC with one more character, gives Escape and drops only the ESC.
        if (pending_.size() >= 3 && (pending_[1] == L'[' || pending_[1] == L'O')) {
            // The sequence runs to its final character (a letter or "~").
            std::size_t end = 2;
            while (end < pending_.size() && !std::iswalpha(static_cast<wint_t>(pending_[end])) && pending_[end] != L'~') ++end;
            const wchar_t final = end < pending_.size() ? pending_[end] : 0;
            // Drops the sequence through its final character, or everything that is left if no
            // final character arrived. For example, "\x1b[A" gives Up, and "\x1b[1;5C" skips "1;5"
            // and gives Right.
            pending_.erase(0, std::min(end + 1, pending_.size()));
            switch (final) {
                case L'A': return {Key::Up};
                case L'B': return {Key::Down};
                case L'C': return {Key::Right};
                case L'D': return {Key::Left};
                default: return {};
            }
        }
        pending_.erase(0, 1);
        return {Key::Escape};
    }
    pending_.erase(0, 1);
    if (first == L'\r' || first == L'\n') return {Key::Enter};
    // Both DEL and BS count as Backspace.
    if (first == 0x7F || first == 0x08) return {Key::Backspace};
    if (first == L'\t') return {Key::Tab};
    // Ctrl+C arrives here as the character 0x03 because processed input was turned off in Open.
    if (first == 0x03) return {Key::Interrupt};
    // Any other control character is consumed and gives no key.
    if (first < 0x20) return {};
    return {Key::Character, first};
}

}  // namespace ui::terminal
