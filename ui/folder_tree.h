// The folder tree of the folder-browse dialog over the machine's folders, as
// every view shows it: how the tree names a folder, which folders it holds,
// which folder a typed text names, and what is listed under an item.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ui {

// A folder as the tree names it: without trailing separators, except the
// one of a drive's root ("C:\").
std::wstring TreeFolderName(std::wstring folder);

class FolderTree {
public:
    // Without a root the tree is the whole computer, with the drives under it.
    explicit FolderTree(const std::optional<std::wstring>& root = std::nullopt);

    // The top folder, named as the tree names it; nullopt: the whole computer.
    const std::optional<std::wstring>& Root() const { return root_; }

    // Whether the folder exists and lies in the tree (outside a root it does not).
    bool Holds(const std::wstring& folder) const;

    // The existing folder of the tree a typed text names, if any. Only a full
    // path (a bare drive counts as its root) can name one; anything else is
    // for the chooser's logic to make sense of.
    std::optional<std::wstring> Resolve(const std::wstring& text) const;

    // The items to open, from just below the top item down to a folder the
    // tree holds: each a full path with the names as the machine spells
    // them ("C:\", "C:\Data", "C:\Data\Inner"); empty for the top itself.
    // nullopt when the tree does not hold the folder.
    std::optional<std::vector<std::wstring>> WayDown(const std::wstring& folder) const;

private:
    bool InTree(const std::wstring& folder) const;

    std::optional<std::wstring> root_;
};

// The roots of the machine's drives ("C:\", "D:\", ...) in letter order.
std::vector<std::wstring> MachineDrives();

// The names of the folders directly inside a folder, as the shell's tree
// lists them by default: no hidden folders, sorted without regard to case.
// Empty when the folder cannot be listed.
std::vector<std::wstring> SubFolderNames(const std::wstring& folder);

}  // namespace ui
