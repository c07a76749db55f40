// The user's actions on controls, from the script: a click, a choice in a
// list, typing. An action the user could not perform (the control is not
// there, is disabled or hidden, or is not of the kind the action needs) is
// written as a script-error and skipped; the logic hears nothing of it.

#include "platform/text.h"
#include "ui/script/script_view.h"

namespace ui {

namespace {

using script::ControlName;
using script::ControlState;

bool IsButton(ControlKind kind) {
    return kind == ControlKind::PushButton || kind == ControlKind::CheckBox || kind == ControlKind::OptionButton;
}

}  // namespace

ControlState* ScriptView::Usable(const script::Action& action) {
    const ControlRef control = action.control;
    const std::string name = ControlName(control);
    if (!windows_.HasWindow(control.window)) {
        transcript_.Problem({action.line, "there is no page " + std::to_string(control.window)});
        return nullptr;
    }
    ControlState* state = windows_.Find(control);
    if (state == nullptr) {
        transcript_.Problem({action.line, "there is no control " + name});
        return nullptr;
    }
    if (!state->enabled || !IsControlEnabled({control.window, kWholeWindow})) {
        transcript_.Problem({action.line, name + " is disabled"});
        return nullptr;
    }
    if (!state->visible) {
        transcript_.Problem({action.line, name + " is hidden"});
        return nullptr;
    }
    return state;
}

// A frame control is one of the frame's buttons: its click is the button's
// command, as in the windowed view. A check box or option button that sets
// itself changes its check state before the click is reported.
void ScriptView::Click(const script::Action& action, FrameEvents& events) {
    const ControlState* state = Usable(action);
    if (state == nullptr) return;
    const ControlRef control = action.control;
    if (!IsButton(state->traits.kind)) {
        transcript_.Problem({action.line, ControlName(control) + " cannot be clicked"});
        return;
    }
    transcript_.Line("click: " + ControlName(control));
    if (control.window == kFrameWindow) {
        events.OnCommand(control.id);
        return;
    }
    if (state->traits.autoCheck && state->traits.kind == ControlKind::CheckBox) {
        SetChecked(control, !state->checked);
    } else if (state->traits.autoCheck && state->traits.kind == ControlKind::OptionButton) {
        SetChecked(control, true);
        for (ControlRef mate : windows_.GroupMates(control)) SetChecked(mate, false);
    }
    events.OnControlEvent(control, ControlEvent::Clicked);
}

void ScriptView::Select(const script::Action& action, FrameEvents& events) {
    const ControlState* state = Usable(action);
    if (state == nullptr) return;
    const ControlRef control = action.control;
    if (state->traits.kind != ControlKind::List || static_cast<std::size_t>(action.item) >= state->items.size()) {
        transcript_.Problem({action.line, ControlName(control) + " has no item " + std::to_string(action.item)});
        return;
    }
    transcript_.Line("select: " + ControlName(control) + " " + std::to_string(action.item));
    SelectItem(control, action.item);
    events.OnControlEvent(control, ControlEvent::SelectionChanged);
}

// Typing replaces the text; keys past the field's limit are refused, so the
// text is cut there.
void ScriptView::Type(const script::Action& action, FrameEvents& events) {
    const ControlState* state = Usable(action);
    if (state == nullptr) return;
    const ControlRef control = action.control;
    if (state->traits.kind != ControlKind::Edit) {
        transcript_.Problem({action.line, ControlName(control) + " is not an edit field"});
        return;
    }
    if (state->readOnly) {
        transcript_.Problem({action.line, ControlName(control) + " is read-only"});
        return;
    }
    std::wstring typed = platform::Utf8ToWide(action.text);
    if (state->limit && *state->limit >= 0 && typed.size() > static_cast<std::size_t>(*state->limit)) {
        typed.resize(static_cast<std::size_t>(*state->limit));
    }
    transcript_.Line("type: " + ControlName(control) + (action.text.empty() ? "" : " " + action.text));
    SetControlText(control, typed);
    events.OnControlEvent(control, ControlEvent::TextChanged);
}

}  // namespace ui
