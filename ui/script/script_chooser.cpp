#include "ui/script/script_chooser.h"

#include "platform/path.h"
#include "platform/text.h"

namespace ui::script {

namespace {

using platform::WideToUtf8;

// A folder as the tree names it: without trailing separators, except the
// one of a drive's root ("C:\").
std::wstring FolderName(std::wstring folder) {
    while (folder.size() > 1 && platform::IsSeparator(folder.back())) folder.pop_back();
    if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
    return folder;
}

bool IsFolder(const std::wstring& path) { return platform::PathIsDirectoryW(path.c_str()); }

}  // namespace

ScriptChooser::ScriptChooser(const FolderBrowseRequest& request, Transcript& transcript, ActionQueue& actions)
    : request_(request), transcript_(transcript), actions_(actions) {
    if (request_.root) {
        request_.root = FolderName(*request_.root);
        selection_ = *request_.root;
    }
}

FolderBrowseResult ScriptChooser::Run(FolderBrowseEvents& events) {
    transcript_.Line("chooser root=" + (request_.root ? Quoted(*request_.root) : std::string("none")) +
                     (request_.editBox ? " edit-box" : "") + " title=" + Quoted(request_.title));
    events_ = &events;
    events.OnOpened(*this);
    while (true) {
        const Action* next = actions_.Next();
        if (next == nullptr || !IsChooserAction(next->kind)) return End(std::nullopt, " (no scripted action)");
        if (std::optional<FolderBrowseResult> result = Perform(actions_.Take())) return *result;
    }
}

std::optional<FolderBrowseResult> ScriptChooser::Perform(const Action& action) {
    const std::wstring text = platform::Utf8ToWide(action.text);
    switch (action.kind) {
        case ActionKind::ChooserSelect:
            if (!IsFolder(text) || !InTree(text)) {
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
    if (std::optional<std::wstring> folder = Resolve(editText_)) return End(*folder);
    if (events_->OnUnresolvedText(*this, editText_)) return End(selection_);
    return std::nullopt;
}

void ScriptChooser::SelectFolder(const std::wstring& folder) {
    if (!IsFolder(folder) || !InTree(folder)) {
        transcript_.Line("chooser-selection: " + WideToUtf8(folder) + " (not in the tree)");
        return;
    }
    Select(folder);
}

void ScriptChooser::Select(const std::wstring& folder) {
    selection_ = FolderName(folder);
    transcript_.Line("chooser-selection: " + WideToUtf8(selection_));
    if (events_ != nullptr) events_->OnSelectionChanged(*this, selection_, true);
}

void ScriptChooser::SetEditText(const std::wstring& text) {
    editText_ = text;
    transcript_.Text("chooser-text: ", text);
}

void ScriptChooser::EnableOk(bool enabled) {
    if (okEnabled_ == enabled) return;
    okEnabled_ = enabled;
    transcript_.Line(enabled ? "chooser-ok: enabled" : "chooser-ok: disabled");
}

bool ScriptChooser::InTree(const std::wstring& folder) const {
    if (!request_.root) return true;
    const std::wstring& root = *request_.root;
    const std::wstring name = FolderName(folder);
    if (platform::EqualsIgnoreCase(name, root)) return true;
    const std::wstring prefix = platform::IsSeparator(root.back()) ? root : root + L'\\';
    return name.size() > prefix.size() && platform::EqualsIgnoreCase(name.substr(0, prefix.size()), prefix);
}

// Only a full path (a bare drive counts as its root) can name a folder of
// the tree; anything else is for the logic to make sense of.
std::optional<std::wstring> ScriptChooser::Resolve(const std::wstring& text) const {
    const std::wstring folder = FolderName(text);
    if (!platform::IsAbsolutePath(folder) || !IsFolder(folder) || !InTree(folder)) return std::nullopt;
    return folder;
}

FolderBrowseResult ScriptChooser::End(const FolderBrowseResult& result, const std::string& note) {
    transcript_.Line("chooser-end: " + (result ? WideToUtf8(*result) : std::string("cancelled")) + note);
    return result;
}

}  // namespace ui::script
