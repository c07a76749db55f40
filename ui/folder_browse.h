// The folder-browse dialog as the folder chooser sees it: a folder tree
// (optionally rooted at a system folder) with an edit box under it. The view
// shows it modally and reports its events; the chooser's logic (proposals,
// validation of typed text) answers them through the dialog's operations.
#pragma once

#include <optional>
#include <string>

namespace ui {

struct FolderBrowseRequest {
    // The text above the folder tree.
    std::wstring title;
    // The folder at the top of the tree; nullopt: the whole computer.
    std::optional<std::wstring> root;
    // Whether the dialog has the edit box (shown when the chooser has a
    // sub-folder to propose).
    bool editBox = false;
};

// What the logic may do to the open dialog.
class FolderBrowseDialog {
public:
    virtual ~FolderBrowseDialog() = default;
    // Selects the folder in the tree and expands it; the view then reports
    // the selection change like a selection the user made.
    virtual void SelectFolder(const std::wstring& folder) = 0;
    // Shows the text in the edit box with all of it selected.
    virtual void SetEditText(const std::wstring& text) = 0;
    virtual void EnableOk(bool enabled) = 0;
};

// What the dialog reports to the logic while it is open.
class FolderBrowseEvents {
public:
    virtual ~FolderBrowseEvents() = default;
    // The dialog has finished opening.
    virtual void OnOpened(FolderBrowseDialog& dialog) = 0;
    // A folder was selected in the tree; isFileSystemFolder is false for an
    // item that has no file-system path.
    virtual void OnSelectionChanged(FolderBrowseDialog& dialog, const std::wstring& folder,
                                    bool isFileSystemFolder) = 0;
    // OK was pressed with an edit-box text the dialog cannot resolve to an
    // existing folder; true closes the dialog (the text was accepted), false
    // keeps it open for correction.
    virtual bool OnUnresolvedText(FolderBrowseDialog& dialog, const std::wstring& text) = 0;
};

// The dialog's end: nullopt when the user cancelled; otherwise the folder
// returned, empty when it has no file-system path.
using FolderBrowseResult = std::optional<std::wstring>;

}  // namespace ui
