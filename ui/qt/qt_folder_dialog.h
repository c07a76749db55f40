// The folder-browse dialog of the Qt view: a dialog of our own over the
// machine's drives and folders by their Windows paths, with the request's
// title above the folder tree, an edit box under it when asked, and OK and
// Cancel. It behaves as the script view's chooser does; the chooser's logic
// answers its events through the FolderBrowseDialog operations.
#pragma once

#include <functional>

#include "ui/folder_browse.h"

class QWidget;

namespace ui {

// Object names of the dialog and its parts, to find them among the widgets.
inline constexpr char kFolderDialogName[] = "folderDialog";
inline constexpr char kFolderTitleName[] = "folderTitle";
inline constexpr char kFolderTreeName[] = "folderTree";
inline constexpr char kFolderEditName[] = "folderEdit";
inline constexpr char kFolderOkName[] = "folderOk";
inline constexpr char kFolderCancelName[] = "folderCancel";

// Shows the dialog modally over its owner and reports its events while it
// is open. whenOpened is called once, after OnOpened, with the dialog shown;
// the widget it is given is the dialog, which is also its FolderBrowseDialog
// (a driver may act through either).
// Without a Qt application the dialog cannot be shown: nullopt, as if
// cancelled.
FolderBrowseResult RunFolderDialog(QWidget* owner, const FolderBrowseRequest& request, FolderBrowseEvents& events,
                                   const std::function<void(QWidget&)>& whenOpened = {});

}  // namespace ui
