// The console: the terminal a program was started in, with the system's
// console calls. Standard input and output are console handles only when
// they are a terminal; a pipe or a file is not a console (GetConsoleMode
// fails with ERROR_INVALID_HANDLE), which is how a program tells an
// interactive run from an unattended one.
#pragma once

#include "platform/handle.h"
#include "platform/types.h"

namespace platform {

inline constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
inline constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
inline constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);

// Input modes.
inline constexpr DWORD ENABLE_PROCESSED_INPUT = 0x0001;  // Ctrl+C is a signal, not a key
inline constexpr DWORD ENABLE_LINE_INPUT = 0x0002;       // reads return whole lines
inline constexpr DWORD ENABLE_ECHO_INPUT = 0x0004;       // typed keys are shown
inline constexpr DWORD ENABLE_VIRTUAL_TERMINAL_INPUT = 0x0200;  // keys arrive as escape sequences
// Output modes.
inline constexpr DWORD ENABLE_PROCESSED_OUTPUT = 0x0001;
inline constexpr DWORD ENABLE_VIRTUAL_TERMINAL_PROCESSING = 0x0004;  // escape sequences are obeyed

// The handle of standard input, output or error, owned by the process (never
// closed by the caller); INVALID_HANDLE_VALUE with ERROR_INVALID_PARAMETER
// for another number. The same handle is returned each time. (On the POSIX
// machine a CloseHandle on it succeeds and leaves it working.)
HANDLE GetStdHandle(DWORD which);

// Every call below fails with ERROR_INVALID_HANDLE for a handle that is not
// a console, and for the wrong direction: reading from an output handle,
// writing to or asking the size of the input handle.

// The handle's console mode; false with ERROR_INVALID_HANDLE when the handle
// is not a console.
bool GetConsoleMode(HANDLE console, DWORD* mode);
// Sets the mode. ENABLE_VIRTUAL_TERMINAL_PROCESSING is refused with
// ERROR_INVALID_PARAMETER where the terminal cannot take escape sequences
// (TERM unset, empty or "dumb" on this machine). Input without
// ENABLE_LINE_INPUT delivers each key as it is typed (Enter as '\r');
// without ENABLE_PROCESSED_INPUT, Ctrl+C arrives as the character 3. The
// terminal's settings as the program found them come back when it ends by
// returning from main or exit(), or through a control event no routine
// handles.
bool SetConsoleMode(HANDLE console, DWORD mode);

// Reads up to `count` characters: with ENABLE_LINE_INPUT when a line is
// complete (Enter ends it in "\r\n"), otherwise as soon as one key is
// there (a key that is an escape sequence arrives whole). Characters that
// did not fit are kept for the next read. False with ERROR_BROKEN_PIPE when
// the terminal is gone (closed, end of input).
bool ReadConsoleW(HANDLE input, wchar_t* buffer, DWORD count, DWORD* read, void* reserved);
// Writes the characters, all of them; false with ERROR_BROKEN_PIPE (or
// ERROR_NO_DATA) when the terminal is gone.
bool WriteConsoleW(HANDLE output, const wchar_t* text, DWORD count, DWORD* written, void* reserved);

// A console input handle is signalled while input waits to be read, so
// WaitForSingleObject(input, timeout) (platform/sync.h) waits for a key; a
// terminal that is gone signals it too (the read then fails). An output
// handle is always signalled.

struct COORD {
    short X = 0;
    short Y = 0;
};
struct SMALL_RECT {
    short Left = 0;
    short Top = 0;
    short Right = 0;
    short Bottom = 0;
};
struct CONSOLE_SCREEN_BUFFER_INFO {
    COORD dwSize;
    COORD dwCursorPosition;
    WORD wAttributes = 0;
    SMALL_RECT srWindow;  // the visible window: Right and Bottom inclusive
    COORD dwMaximumWindowSize;
};
// The terminal's size: srWindow spans its columns and rows (80 x 24 when the
// terminal does not say); dwSize and dwMaximumWindowSize are the same size.
bool GetConsoleScreenBufferInfo(HANDLE output, CONSOLE_SCREEN_BUFFER_INFO* info);

// Control events a console program receives.
inline constexpr DWORD CTRL_C_EVENT = 0;
inline constexpr DWORD CTRL_BREAK_EVENT = 1;
inline constexpr DWORD CTRL_CLOSE_EVENT = 2;      // the terminal was closed
inline constexpr DWORD CTRL_SHUTDOWN_EVENT = 6;   // the system asks the program to end
using PHANDLER_ROUTINE = int (*)(DWORD controlType);
// Adds (or removes) a routine called for control events, on a thread of its
// own, the last added first; the first that answers non-zero has handled the
// event. When none handles it, the process ends as the system ends it. On
// this machine the events are the host's signals: SIGINT (Ctrl+C, when the
// console processes it), SIGQUIT (break), SIGHUP (the terminal closed) and
// SIGTERM (shutdown); a handled signal leaves the process running. (Windows
// ends the process once the routines for a close or shutdown return, so a
// routine that must let work finish first waits for it before it returns.)
// A signal the process was started with ignored stays ignored. Errors:
// ERROR_INVALID_PARAMETER for a null routine or for removing one that was
// not added.
bool SetConsoleCtrlHandler(PHANDLER_ROUTINE routine, bool add);

}  // namespace platform
