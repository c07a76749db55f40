/*
 * Runs the thread's message loop, giving the dialog each message first through IsDialogMessageW.
 * It either waits until a flag is set, or handles only what is already queued. A WM_QUIT met on
 * the way is posted again with its exit code, so the loop that owns the thread still sees it.
 */
#include "ui/win32/win32_modal.h"
#include "ui/win32/win32_api.h"

namespace ui {

namespace {

void Deliver(HWND dialog, MSG& message) {
    // A message the dialog manager has handled must not be translated or dispatched again.
    if (dialog != nullptr && IsWindow(dialog) && IsDialogMessageW(dialog, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void PostQuitAgain(const MSG& message) { PostQuitMessage(static_cast<int>(message.wParam)); }

}  // namespace

RunEnd RunUntilEnded(HWND dialog, const bool& ended) {
    MSG message{};
    // The flag is read only between messages, so a flag set from outside a message takes effect
    // when the next message arrives.
    while (!ended) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) return RunEnd::Failed;
        if (got == 0) {
            PostQuitAgain(message);
            return RunEnd::Quit;
        }
        Deliver(dialog, message);
    }
    return RunEnd::Ended;
}

bool PumpWaitingMessages(HWND dialog) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitAgain(message);
            return false;
        }
        Deliver(dialog, message);
    }
    return true;
}

}  // namespace ui
