// The frame's modal run and the message pump for long work. Messages for
// the frame and its pages pass through the dialog manager first, so that
// Tab, Enter and Escape work as in any dialog.
#pragma once

#include "ui/win32/win32_api.h"

namespace ui {

enum class RunEnd {
    Ended,  // `ended` was set
    Quit,   // the thread was asked to quit; the request is posted again
    Failed, // the thread's messages cannot be received
};

// Handles the thread's messages until `ended` is set, waiting for each.
RunEnd RunUntilEnded(HWND dialog, const bool& ended);

// Handles the messages waiting now, then returns. False when the thread
// was asked to quit; the request is posted again for the outer loop.
bool PumpWaitingMessages(HWND dialog);

}  // namespace ui
