// The screen as the wizard logic sees it. The logic (frame, pages, About box)
// is plain code over this interface; a realisation draws real windows (Qt) or
// performs a script and writes a transcript. Message boxes come from the
// application core's UserInterface, which View extends.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/user_interface.h"

namespace ui {

// The window a control belongs to: the frame, or a page by its index (0..5).
inline constexpr int kFrameWindow = -1;
// The control id that names the window itself (no dialog control has id 0).
inline constexpr int kWholeWindow = 0;

struct ControlRef {
    int window = kFrameWindow;
    int id = kWholeWindow;

    bool operator==(const ControlRef&) const = default;
    auto operator<=>(const ControlRef&) const = default;
};

// A rectangle in the frame's client coordinates, in pixels.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const Rect&) const = default;
};

// What the view reports to the wizard logic while the frame runs.
class FrameEvents {
public:
    virtual ~FrameEvents() = default;
    // A push button of the frame was pressed; the window's close request
    // arrives as command 2 (the cancel command).
    virtual void OnCommand(int command) = 0;
    // An entry of the window's system menu was chosen.
    virtual void OnSystemCommand(int command) = 0;
};

class View : public app::UserInterface {
public:
    // --- the frame window ---
    virtual void SetCaption(const std::wstring& text) = 0;
    // The window's large icon, by icon resource id.
    virtual void SetLargeIcon(int iconResource) = 0;
    // Creates page `page` as a hidden child window of the frame from dialog
    // layout `layoutId`; false when the page cannot be made.
    virtual bool CreatePage(int page, int layoutId) = 0;
    virtual void ShowPage(int page, bool visible) = 0;

    // --- controls, and the pages themselves as kWholeWindow ---
    // nullopt when the view has no such control.
    virtual std::optional<Rect> ControlRect(ControlRef control) const = 0;
    virtual void MoveControl(ControlRef control, const Rect& rect) = 0;
    virtual void SetControlText(ControlRef control, const std::wstring& text) = 0;
    virtual void EnableControl(ControlRef control, bool enabled) = 0;
    virtual bool IsControlEnabled(ControlRef control) const = 0;
    // Makes a push button of the frame the one the Enter key presses and
    // gives it the keyboard focus.
    virtual void SetDefaultButton(int buttonId) = 0;

    // --- the window's system menu ---
    virtual bool HasSystemMenu() const = 0;
    virtual void AppendSystemMenuSeparator() = 0;
    // Appends an entry, or changes the text of the entry with this command.
    virtual void SetSystemMenuEntry(int command, const std::wstring& text) = 0;
    virtual void DeleteSystemMenuEntry(int command) = 0;
    virtual void EnableSystemMenuEntry(int command, bool enabled) = 0;

    // --- the modal run ---
    // Shows the frame and runs it until EndFrame; returns EndFrame's result.
    virtual int RunFrame(FrameEvents& events) = 0;
    virtual void EndFrame(int result) = 0;
};

// The buttons of a message box in the order the system shows them; the
// request's defaultButton indexes this list.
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
