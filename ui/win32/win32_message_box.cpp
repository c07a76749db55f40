/*
 * Turns the logic's message-box request into MessageBoxW style flags, and the system's answer back
 * into a result. The buttons, the icon and the extra flags map one to one. The preselected button
 * is chosen by its position in ButtonsOf's list for the request. An answer counts only when it
 * equals one of those buttons; any other answer becomes the request's closing answer.
 */
#include "ui/message_box_buttons.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "ui/win32/win32_message_box.h"
#include "ui/win32/win32_api.h"

namespace ui {

namespace {

using app::MessageResult;

UINT ButtonsStyle(app::MessageButtons buttons) {
    switch (buttons) {
        case app::MessageButtons::Ok: return MB_OK;
        case app::MessageButtons::OkCancel: return MB_OKCANCEL;
        case app::MessageButtons::RetryCancel: return MB_RETRYCANCEL;
        case app::MessageButtons::YesNo: return MB_YESNO;
        case app::MessageButtons::YesNoCancel: return MB_YESNOCANCEL;
        case app::MessageButtons::AbortRetryIgnore: return MB_ABORTRETRYIGNORE;
    }
    // Reached only for a value outside the enumeration: a single OK button.
    return MB_OK;
}

UINT IconStyle(app::MessageIcon icon) {
    switch (icon) {
        case app::MessageIcon::None: return 0;
        case app::MessageIcon::Error: return MB_ICONERROR;
        case app::MessageIcon::Warning: return MB_ICONWARNING;
        case app::MessageIcon::Information: return MB_ICONINFORMATION;
        case app::MessageIcon::Question: return MB_ICONQUESTION;
    }
    return 0;
}

// The preselected button by its place among the box's buttons.
UINT DefaultButtonStyle(const app::MessageBoxRequest& request) {
    const std::vector<MessageResult> buttons = ButtonsOf(request.buttons);
    // Example: a default that comes second in ButtonsOf's order gives place 1 and so
    // MB_DEFBUTTON2.
    const auto place = std::find(buttons.begin(), buttons.end(), DefaultButtonOf(request)) - buttons.begin();
    switch (place) {
        case 1: return MB_DEFBUTTON2;
        case 2: return MB_DEFBUTTON3;
        default: return MB_DEFBUTTON1;
    }
}

// The system's answer, as long as it is one of the box's own buttons.
MessageResult AnswerOf(int answer, const app::MessageBoxRequest& request) {
    for (const MessageResult button : ButtonsOf(request.buttons)) {
        // The cast relies on each MessageResult holding the number the system answers for that
        // button.
        if (static_cast<int>(button) == answer) return button;
    }
    // A box the system cannot show answers 0, which matches no button and so takes the closing
    // answer.
    return ClosingAnswer(request);
}

}  // namespace

UINT MessageBoxStyle(const app::MessageBoxRequest& request) {
    UINT style = ButtonsStyle(request.buttons) | IconStyle(request.icon) | DefaultButtonStyle(request);
    // The reading order, the task-modal flag and the foreground flag are taken from the request as
    // given.
    if (request.rightToLeftReading) style |= MB_RTLREADING;
    if (request.taskModal) style |= MB_TASKMODAL;
    if (request.setForeground) style |= MB_SETFOREGROUND;
    return style;
}

MessageResult RunMessageBox(HWND owner, const app::MessageBoxRequest& request) {
    // Without a caption of its own the box shows the system's default one.
    const wchar_t* caption = request.caption ? request.caption->c_str() : nullptr;
    const int answer = MessageBoxW(owner, request.text.c_str(), caption, MessageBoxStyle(request));
    return AnswerOf(answer, request);
}

}  // namespace ui
