/*
 * Makes a wait on a console input handle end only when a record that yields a character is queued.
 * WaitForCharacters first checks that the handle is console input. It then alternates between
 * consuming the leading records that give no character and waiting on the handle for whatever time
 * the Deadline has left. The handle wakes for every kind of record, so each wake goes back to
 * consuming.
 */
#include "platform/win32/console_wait.h"

#include <array>

#include "platform/win32/windows_api.h"

namespace platform::win32::console {

namespace {

// Probes with an event-count query and puts the last error back, so a handle that is not console
// input leaves the caller's error as it was.
bool IsConsoleInput(::HANDLE input) {
    const ::DWORD error = ::GetLastError();
    ::DWORD events = 0;
    const bool console = ::GetNumberOfConsoleInputEvents(input, &events) != FALSE;
    ::SetLastError(error);
    return console;
}

// A key press gives its character; a release gives one only when it ends
// an Alt+numpad entry.
bool GivesCharacter(const INPUT_RECORD& record) {
    if (record.EventType != KEY_EVENT) return false;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    return key.uChar.UnicodeChar != 0 && (key.bKeyDown != FALSE || key.wVirtualKeyCode == VK_MENU);
}

enum class Queue { Character, Empty, Failed };

// Drops the records at the head of the queue that give no character.
Queue DropUntilCharacter(::HANDLE input) {
    std::array<INPUT_RECORD, 64> records{};
    for (;;) {
        ::DWORD count = 0;
        if (::PeekConsoleInputW(input, records.data(), static_cast<::DWORD>(records.size()), &count) == FALSE) {
            return Queue::Failed;
        }
        if (count == 0) return Queue::Empty;
        ::DWORD drop = 0;
        while (drop < count && !GivesCharacter(records[drop])) ++drop;
        ::DWORD dropped = 0;
        // Reads away exactly the leading records that give no character: for a key release, a
        // mouse move and a press of 'a', drop is 2 and 'a' stays queued. When all peeked records
        // give none, they are all consumed and the queue is peeked again.
        if (drop > 0 && ::ReadConsoleInputW(input, records.data(), drop, &dropped) == FALSE) return Queue::Failed;
        if (drop < count) return Queue::Character;
    }
}

class Deadline {
public:
    explicit Deadline(::DWORD timeout) : timeout_(timeout), end_(::GetTickCount64() + timeout) {}
    ::DWORD Left() const {
        // An INFINITE timeout never runs out. Otherwise 500 ms with 200 elapsed leaves 300, and
        // the result is 0 once the end has passed.
        if (timeout_ == INFINITE) return INFINITE;
        const ULONGLONG now = ::GetTickCount64();
        return now >= end_ ? 0 : static_cast<::DWORD>(end_ - now);
    }

private:
    ::DWORD timeout_;
    ULONGLONG end_;
};

}  // namespace

std::optional<DWORD> WaitForCharacters(HANDLE handle, DWORD timeout) {
    const ::HANDLE input = Native(handle);
    if (!IsConsoleInput(input)) return std::nullopt;
    const Deadline deadline(timeout);
    for (;;) {
        switch (DropUntilCharacter(input)) {
        case Queue::Character: return WAIT_OBJECT_0;
        case Queue::Failed: return WAIT_FAILED;
        case Queue::Empty: break;
        }
        const ::DWORD left = deadline.Left();
        if (left == 0) return WAIT_TIMEOUT;
        const ::DWORD result = ::WaitForSingleObject(input, left);
        if (result != WAIT_OBJECT_0) return result;
    }
}

}  // namespace platform::win32::console
