/*
 * Applies the tree's rules to the live file system. TreeFolderName sets the form of every name.
 * Holds tests that a folder exists and then compares its prefix with the root, ignoring case.
 * WayDown builds the chain of items from the top to a target and asks the file system how each
 * name along the way is spelled. MachineDrives and SubFolderNames supply the items the view lists,
 * one from the drive bitmask and one from a directory listing.
 */
#include "ui/folder_tree.h"

#include <algorithm>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/text.h"

namespace ui {

namespace {

bool IsFolder(const std::wstring& path) { return platform::PathIsDirectoryW(path.c_str()); }

std::wstring DriveRoot(wchar_t letter) { return std::wstring{letter, L':', L'\\'}; }

// The folder's full path with "." and ".." resolved, so that a path that
// climbs out of the root is judged by where it ends.
std::wstring FullFolderName(const std::wstring& folder) {
    // Only an absolute path is expanded. For example, with root "C:\Data", "C:\Data\..\Other"
    // becomes "C:\Other" and fails the prefix test. A relative path is only trimmed, so it is
    // compared as typed.
    return TreeFolderName(platform::IsAbsolutePath(folder) ? platform::GetFullPath(folder) : folder);
}

// The name of an existing entry as the machine spells it; the name as given
// when the machine cannot tell.
std::wstring SpelledName(const std::wstring& parent, const std::wstring& name) {
    const std::wstring path = platform::JoinPath(parent, name);
    platform::WIN32_FIND_DATAW data;
    const platform::HANDLE find = platform::FindFirstFileW(path.c_str(), &data);
    // If the entry cannot be found, the caller's spelling is kept, so WayDown still produces a
    // path.
    if (find == platform::INVALID_HANDLE_VALUE) return name;
    platform::FindClose(find);
    return data.cFileName;
}

bool ListedInTree(const platform::WIN32_FIND_DATAW& entry) {
    const std::wstring_view name = entry.cFileName;
    if (name == L"." || name == L"..") return false;
    if ((entry.dwFileAttributes & platform::FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
    // Only the hidden attribute excludes a folder, so system folders that are not hidden are still
    // listed.
    return (entry.dwFileAttributes & platform::FILE_ATTRIBUTE_HIDDEN) == 0;
}

bool FoldedLess(const std::wstring& a, const std::wstring& b) {
    return platform::FoldCase(a) < platform::FoldCase(b);
}

}  // namespace

std::wstring TreeFolderName(std::wstring folder) {
    while (folder.size() > 1 && platform::IsSeparator(folder.back())) folder.pop_back();
    if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
    return folder;
}

FolderTree::FolderTree(const std::optional<std::wstring>& root) {
    if (root) root_ = TreeFolderName(*root);
}

bool FolderTree::Holds(const std::wstring& folder) const { return IsFolder(folder) && InTree(folder); }

std::optional<std::wstring> FolderTree::Resolve(const std::wstring& text) const {
    const std::wstring folder = TreeFolderName(text);
    if (!platform::IsAbsolutePath(folder) || !Holds(folder)) return std::nullopt;
    return folder;
}

bool FolderTree::InTree(const std::wstring& folder) const {
    if (!root_) return true;
    const std::wstring& root = *root_;
    const std::wstring name = FullFolderName(folder);
    if (platform::EqualsIgnoreCase(name, root)) return true;
    // The added separator stops root "C:\Data" from matching "C:\Database". A drive root such as
    // "C:\" already ends with one. Requiring a longer name leaves the root itself to the equality
    // test above.
    const std::wstring prefix = platform::IsSeparator(root.back()) ? root : root + L'\\';
    return name.size() > prefix.size() && platform::EqualsIgnoreCase(name.substr(0, prefix.size()), prefix);
}

std::optional<std::vector<std::wstring>> FolderTree::WayDown(const std::wstring& folder) const {
    if (!platform::IsAbsolutePath(folder) || !Holds(folder)) return std::nullopt;
    const platform::PathElements target = platform::SplitPath(FullFolderName(folder));
    // Only drive-letter roots can be walked. A UNC path or a rootless name yields nullopt even
    // when Holds accepted it.
    if (target.rootName.size() != 2 || target.rootName[1] != L':') return std::nullopt;

    std::vector<std::wstring> way;
    std::wstring current;
    std::size_t from = 0;
    if (root_) {
        current = *root_;
        // With a root, the walk starts below it and skips the root's own components. For example,
        // root "C:\Data" (one name) and target "C:\Data\Inner\X" give "C:\Data\Inner" and then
        // "C:\Data\Inner\X".
        from = platform::SplitPath(*root_).names.size();
    } else {
        // For the whole computer, the first item is the drive's root with its letter in upper
        // case, matching MachineDrives.
        current = DriveRoot(platform::CharUpperW(target.rootName[0]));
        way.push_back(current);
    }
    for (std::size_t i = from; i < target.names.size(); ++i) {
        current = platform::JoinPath(current, SpelledName(current, target.names[i]));
        way.push_back(current);
    }
    return way;
}

std::vector<std::wstring> MachineDrives() {
    const platform::DWORD drives = platform::GetLogicalDrives();
    std::vector<std::wstring> roots;
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        // Bit 0 of the mask stands for A, bit 1 for B, and so on up to Z.
        if ((drives & (platform::DWORD{1} << (letter - L'A'))) != 0) roots.push_back(DriveRoot(letter));
    }
    return roots;
}

std::vector<std::wstring> SubFolderNames(const std::wstring& folder) {
    std::vector<std::wstring> names;
    const std::wstring pattern = platform::JoinPath(folder, L"*");
    platform::WIN32_FIND_DATAW entry;
    const platform::HANDLE find = platform::FindFirstFileW(pattern.c_str(), &entry);
    if (find == platform::INVALID_HANDLE_VALUE) return names;
    do {
        if (ListedInTree(entry)) names.emplace_back(entry.cFileName);
    } while (platform::FindNextFileW(find, &entry));
    platform::FindClose(find);
    // The case-folded comparison puts "apps" and "Apps" next to each other, whichever case they
    // are stored in.
    std::sort(names.begin(), names.end(), FoldedLess);
    return names;
}

}  // namespace ui
