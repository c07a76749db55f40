// Folders of a file about to be written: its parent, and the parent's
// missing ancestors created from the top down.
#pragma once

#include <functional>
#include <string>

namespace package {

// The folder part of a path; empty for a bare file name.
std::wstring ParentFolder(const std::wstring& path);

// Told of each folder as it comes to exist, before anything is created in it.
using FolderMade = std::function<void(const std::wstring& folder)>;

// Creates folder and every missing folder above it, from the top down, as
// installation folders (app/installation_folder.h). A
// failure raises FileSystemError ("create_directories", folder) with the
// system's code.
void CreateFolders(const std::wstring& folder, const FolderMade& made = {});

}  // namespace package
