// What the pages show besides their controls: the product's own folder name
// that the folder chooser proposes, the folder chooser over the view, and
// the warning the folder fields give.
#pragma once

#include <string>

#include "app/message_boxes.h"
#include "ui/folder_chooser.h"
#include "ui/view.h"

namespace ui {

// The most characters a folder field takes.
inline constexpr int kFolderFieldLimit = 260;

// "Quillon\Carpentix 7": the maker's folder and the product's below it.
std::wstring ProductFolderName();

// The folder chooser over the view's folder-browse dialog, owned by the
// frame (laid out as the current language reads).
FolderChooser MakeFolderChooser(View& view, app::MessageBoxes& boxes);

// A warning box of the wizard: the application title, the exclamation icon,
// owned by the frame.
void ShowWarning(app::MessageBoxes& boxes, const std::wstring& text);

// "Enter no more than 260 characters." when a folder field holds more.
bool RefuseOverlongFolder(View& view, app::MessageBoxes& boxes, ControlRef field);

}  // namespace ui
