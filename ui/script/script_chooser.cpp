/*
 * Stands in for the folder-browse dialog when a script drives the run: Run reports the dialog to
 * the transcript and the events, then takes scripted chooser actions one by one until one ends it.
 * Calls to SelectFolder, SetEditText and EnableOk update the same selection, edit text and OK
 * state and are transcribed. The folder tree decides which folders exist and how edit text
 * resolves to a folder.
 */
#include "ui/script/script_chooser.h"

#include "platform/text.h"

namespace ui::script {

namespace {

using platform::WideToUtf8;

}  // namespace

ScriptChooser::ScriptChooser(const FolderBrowseRequest& request, Transcript& transcript, ActionQueue& actions)
    : request_(request), tree_(request.root), transcript_(transcript), actions_(actions) {
    // The root as the tree gives it replaces the request's, and becomes the first selection when
    // there is one.
    request_.root = tree_.Root();
    if (request_.root) selection_ = *request_.root;
}

FolderBrowseResult ScriptChooser::Run(FolderBrowseEvents& events) {
    transcript_.Line("chooser root=" + (request_.root ? Quoted(*request_.root) : std::string("none")) +
                     (request_.editBox ? " edit-box" : "") + " title=" + Quoted(request_.title));
    // Set before OnOpened so that a selection made during it already reaches the events.
    events_ = &events;
    events.OnOpened(*this);
    while (true) {
        const Action* next = actions_.Next();
        // A non-chooser action or the end of the script cancels the dialog and stays in the queue
        // for whatever comes next.
        if (next == nullptr || !IsChooserAction(next->kind)) return End(std::nullopt, " (no scripted action)");
        // An action that fails is still used up; the dialog stays open for the next one.
        if (std::optional<FolderBrowseResult> result = Perform(actions_.Take())) return *result;
    }
}

std::optional<FolderBrowseResult> ScriptChooser::Perform(const Action& action) {
    const std::wstring text = platform::Utf8ToWide(action.text);
    switch (action.kind) {
        case ActionKind::ChooserSelect:
            if (!tree_.Holds(text)) {
                transcript_.Problem({action.line, "the chooser's tree has no folder " + action.text});
                return std::nullopt;
            }
            transcript_.Line("chooser select: " + action.text);
            Select(text);
            return std::nullopt;
        case ActionKind::ChooserType:
            if (!request_.editBox) {
                transcript_.Problem({action.line, "the chooser has no edit box"});
                return std::nullopt;
            }
            transcript_.Line("chooser type: " + action.text);
            editText_ = text;
            return std::nullopt;
        case ActionKind::ChooserOk:
            if (!okEnabled_) {
                transcript_.Problem({action.line, "the chooser's OK button is disabled"});
                return std::nullopt;
            }
            transcript_.Line("chooser ok");
            return PressOk();
        case ActionKind::ChooserCancel:
            transcript_.Line("chooser cancel");
            return End(std::nullopt);
        default:
            return std::nullopt;  // not the dialog's; Run never hands one over
    }
}

// With an edit box, OK takes what the box names when it is a folder of the
// tree; other text goes to the logic, which accepts it (the dialog then
// returns its selection) or keeps the dialog open.
std::optional<FolderBrowseResult> ScriptChooser::PressOk() {
    if (!request_.editBox) return End(selection_);
    if (std::optional<std::wstring> folder = tree_.Resolve(editText_)) return End(*folder);
    if (events_->OnUnresolvedText(*this, editText_)) return End(selection_);
    // Keeping the dialog open lets Run go on to the next scripted action.
    return std::nullopt;
}

void ScriptChooser::SelectFolder(const std::wstring& folder) {
    if (!tree_.Holds(folder)) {
        transcript_.Line("chooser-selection: " + WideToUtf8(folder) + " (not in the tree)");
        return;
    }
    Select(folder);
}

void ScriptChooser::Select(const std::wstring& folder) {
    selection_ = TreeFolderName(folder);
    transcript_.Line("chooser-selection: " + WideToUtf8(selection_));
    if (events_ != nullptr) events_->OnSelectionChanged(*this, selection_, true);
}

void ScriptChooser::SetEditText(const std::wstring& text) {
    editText_ = text;
    transcript_.Text("chooser-text: ", text);
}

void ScriptChooser::EnableOk(bool enabled) {
    // Only changes are transcribed, so repeated calls with the same state add no lines.
    if (okEnabled_ == enabled) return;
    okEnabled_ = enabled;
    transcript_.Line(enabled ? "chooser-ok: enabled" : "chooser-ok: disabled");
}

FolderBrowseResult ScriptChooser::End(const FolderBrowseResult& result, const std::string& note) {
    // Every ending passes through here so the transcript records the result; the note adds why,
    // such as no scripted action.
    transcript_.Line("chooser-end: " + (result ? WideToUtf8(*result) : std::string("cancelled")) + note);
    return result;
}

}  // namespace ui::script
