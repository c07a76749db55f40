// The buttons of a message box, the one preselected, and the answer of a box
// the user closes: the same rules for every realisation of the screen.
#pragma once

#include <cstddef>
#include <vector>

#include "app/message_boxes.h"

namespace ui {

// The buttons in the order the system shows them; the request's
// defaultButton indexes this list.
inline std::vector<app::MessageResult> ButtonsOf(app::MessageButtons buttons) {
    using app::MessageButtons;
    using R = app::MessageResult;
    switch (buttons) {
        case MessageButtons::Ok: return {R::Ok};
        case MessageButtons::OkCancel: return {R::Ok, R::Cancel};
        case MessageButtons::RetryCancel: return {R::Retry, R::Cancel};
        case MessageButtons::YesNo: return {R::Yes, R::No};
        case MessageButtons::YesNoCancel: return {R::Yes, R::No, R::Cancel};
        case MessageButtons::AbortRetryIgnore: return {R::Abort, R::Retry, R::Ignore};
    }
    return {R::Ok};
}

// The preselected button; the first one when the index is out of range, as
// the system does.
inline app::MessageResult DefaultButtonOf(const app::MessageBoxRequest& request) {
    const std::vector<app::MessageResult> list = ButtonsOf(request.buttons);
    const bool inRange = request.defaultButton >= 0 && static_cast<std::size_t>(request.defaultButton) < list.size();
    return inRange ? list[static_cast<std::size_t>(request.defaultButton)] : list.front();
}

// The answer of a box the user closes without pressing a button: Cancel when
// the box has it, OK for a box with only OK. A box without either cannot be
// closed; Enter then presses the preselected button.
inline app::MessageResult ClosingAnswer(const app::MessageBoxRequest& request) {
    const std::vector<app::MessageResult> list = ButtonsOf(request.buttons);
    for (app::MessageResult button : list) {
        if (button == app::MessageResult::Cancel) return button;
    }
    if (list.size() == 1) return list.front();
    return DefaultButtonOf(request);
}

}  // namespace ui
