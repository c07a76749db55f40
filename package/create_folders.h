// Folders of a file about to be written: its parent, and the parent's
// missing ancestors created from the top down.
#pragma once

#include <string>

namespace package {

// The folder part of a path; empty for a bare file name.
std::wstring ParentFolder(const std::wstring& path);

// Creates folder and every missing folder above it. A failure raises
// FileSystemError ("create_directories", folder) with the system's code.
void CreateFolders(const std::wstring& folder);

}  // namespace package
