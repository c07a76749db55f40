// The system's folder-browse dialog in its new style, returning only
// file-system folders: the request's title above the folder tree, the tree
// rooted at the request's folder when it names one, and an edit box whose
// unresolved text goes to the logic when the request asks for one. The
// chooser's logic answers the dialog's events through FolderBrowseDialog.
#pragma once

#include "ui/folder_browse.h"
#include "ui/win32/win32_api.h"

namespace ui {

// Shows the dialog modally over `owner` and reports its events until it
// closes. The thread's component-object library must be initialised (the
// chooser's logic does it). nullopt when the user cancelled.
FolderBrowseResult RunFolderDialog(HWND owner, const FolderBrowseRequest& request, FolderBrowseEvents& events);

}  // namespace ui
