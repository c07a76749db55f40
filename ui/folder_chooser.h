// The folder chooser: the folder-browse dialog with a path proposed under the
// selected folder. Whenever the user selects a folder in the tree, the edit
// box proposes that folder followed by the product's own sub-folder, and OK
// returns what the edit box names, so a folder that does not exist yet can be
// chosen. The dialog itself belongs to the view; this is its logic.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/message_boxes.h"
#include "platform/types.h"
#include "ui/folder_browse.h"

namespace ui {

// Shows the folder-browse dialog modally and reports its events while it is
// open (the view's BrowseForFolder).
using FolderBrowser = std::function<FolderBrowseResult(const FolderBrowseRequest&, FolderBrowseEvents&)>;

// The window the dialog and the chooser's warning boxes belong to.
struct ChooserOwner {
    // False when the thread has no window to own them.
    bool exists = true;
    bool laidOutRightToLeft = false;
};

// The end of a run rooted at the all-users Start-menu programs folder.
struct StartMenuChoice {
    // The chosen full path; empty when the user cancelled.
    std::wstring path;
    // The same folder relative to the all-users Start-menu folder; empty when
    // it is that folder itself. A folder outside it keeps its full path.
    std::wstring relative;
};

class FolderChooser final : public FolderBrowseEvents {
public:
    FolderChooser(FolderBrowser browser, app::MessageBoxes& boxes, ChooserOwner owner = {});
    // Releases the thread's component-object library when this chooser
    // initialised it.
    ~FolderChooser() override;
    FolderChooser(const FolderChooser&) = delete;
    FolderChooser& operator=(const FolderChooser&) = delete;

    // The folder tree of the whole computer. Returns the chosen full path;
    // empty when the user cancelled or the dialog cannot be shown.
    std::wstring Run(const std::wstring& title, const std::wstring& initialFolder,
                     const std::wstring& subFolder);
    // The tree rooted at the all-users Start-menu programs folder.
    StartMenuChoice RunInStartMenuPrograms(const std::wstring& title, const std::wstring& initialFolder,
                                           const std::wstring& subFolder);

    // The path proposed now: a full path, or in a rooted run a path relative
    // to the root's parent folder.
    const std::wstring& ProposedPath() const { return path_; }

    void OnOpened(FolderBrowseDialog& dialog) override;
    void OnSelectionChanged(FolderBrowseDialog& dialog, const std::wstring& folder,
                            bool isFileSystemFolder) override;
    bool OnUnresolvedText(FolderBrowseDialog& dialog, const std::wstring& text) override;

private:
    // The tree's top and, when it has a file-system path, the base of the
    // relative paths (its parent folder).
    struct Root {
        std::wstring folder;
        std::wstring parent;
    };

    std::wstring RunDialog(const std::wstring& title, const std::wstring& initialFolder,
                           const std::wstring& subFolder);
    void SetUp(const std::wstring& initialFolder, const std::wstring& subFolder);
    bool InitialiseComponentLibrary();
    std::wstring FullProposal() const;
    void Propose(std::wstring_view folder);
    // The accepted full path of typed text, or the error code that refuses it.
    std::optional<std::wstring> Resolve(std::wstring_view text, platform::DWORD& error) const;
    void Warn(platform::DWORD code);

    FolderBrowser browser_;
    app::MessageBoxes& boxes_;
    ChooserOwner owner_;

    std::wstring path_;
    std::wstring subFolder_;
    std::optional<Root> root_;
    bool componentLibraryInitialised_ = false;
    bool opened_ = false;
    bool setByValidation_ = false;
};

// The proposal for a folder: the folder followed by the part of subFolder it
// does not already end with (components compared without regard to case);
// with a base, made relative to it. The folder unchanged when subFolder is
// empty. nullopt when the proposal would not fit a path buffer.
std::optional<std::wstring> ProposeFolder(std::wstring_view folder, std::wstring_view subFolder,
                                          const std::optional<std::wstring>& base = std::nullopt);

// A full folder path relative to a base folder, "." and ".." resolved:
// empty for the base itself, the folder's full path when it does not lie
// inside the base.
std::wstring RelativeFolderPath(std::wstring_view base, std::wstring_view folder);

}  // namespace ui
