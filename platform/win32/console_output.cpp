// Writing to the console, every character: the system may take a long text
// in parts (older consoles refuse very large writes), so it goes out in
// pieces that never split a surrogate pair.

#include <algorithm>

#include "platform/console.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

constexpr DWORD kPieceLength = 8192;

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

DWORD PieceLength(const wchar_t* text, DWORD left) {
    DWORD length = std::min(left, kPieceLength);
    if (length < left && length > 1 && IsHighSurrogate(text[length - 1])) --length;
    return length;
}

}  // namespace

bool WriteConsoleW(HANDLE output, const wchar_t* text, DWORD count, DWORD* written, void* /*reserved*/) {
    if (written != nullptr) *written = 0;
    if (text == nullptr && count > 0) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    DWORD done = 0;
    do {
        ::DWORD wrote = 0;
        const DWORD piece = PieceLength(text + done, count - done);
        if (::WriteConsoleW(win32::Native(output), text == nullptr ? L"" : text + done, piece, &wrote, nullptr) ==
            FALSE) {
            return false;
        }
        // A console that takes nothing has gone.
        if (wrote == 0 && piece != 0) {
            ::SetLastError(ERROR_BROKEN_PIPE);
            return false;
        }
        done += static_cast<DWORD>(wrote);
        if (written != nullptr) *written = done;
    } while (done < count);
    return true;
}

}  // namespace platform
