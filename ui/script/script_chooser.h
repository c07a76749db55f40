// The folder-browse dialog of the script view: a folder tree over the
// machine's folders with an edit box under it, driven by the chooser actions
// of the script (chooser select, type, ok, cancel) and written to the
// transcript.
#pragma once

#include <optional>
#include <string>

#include "ui/folder_browse.h"
#include "ui/folder_tree.h"
#include "ui/script/action_queue.h"
#include "ui/script/transcript.h"

namespace ui::script {

class ScriptChooser final : public FolderBrowseDialog {
public:
    ScriptChooser(const FolderBrowseRequest& request, Transcript& transcript, ActionQueue& actions);

    // Opens the dialog, performs the chooser actions at the head of the
    // script, and ends when one closes it; when the next action is none of
    // the dialog's, or the script is used up, the dialog is cancelled.
    FolderBrowseResult Run(FolderBrowseEvents& events);

    // A folder the tree does not hold (missing, or outside the root) is not
    // selected. A selection is reported back at once, as the user's are.
    void SelectFolder(const std::wstring& folder) override;
    void SetEditText(const std::wstring& text) override;
    void EnableOk(bool enabled) override;

private:
    // The dialog's result once an action closes it; nullopt while it stays.
    std::optional<FolderBrowseResult> Perform(const Action& action);
    std::optional<FolderBrowseResult> PressOk();
    void Select(const std::wstring& folder);
    FolderBrowseResult End(const FolderBrowseResult& result, const std::string& note = {});

    FolderBrowseRequest request_;
    FolderTree tree_;
    Transcript& transcript_;
    ActionQueue& actions_;
    FolderBrowseEvents* events_ = nullptr;
    // Empty: the tree's top item, the whole computer, which has no
    // file-system path.
    std::wstring selection_;
    std::wstring editText_;
    bool okEnabled_ = true;
};

}  // namespace ui::script
