// Where an installation's recorded changes may lie: in the folders it
// installs into, on the way to them, or as the product's shortcut on a
// desktop. A log
// names paths the elevated installer and uninstaller move and delete; an
// entry anywhere else, however it came into a log, is not the
// installation's and is left alone.
#pragma once

#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "journal/change_entry.h"

namespace journal {

class InstallationScope {
public:
    // Adds a folder the installation writes into (empty ones are ignored).
    void AddFolder(const std::wstring& folder);
    // Adds every folder that entries record as made directly on a desktop
    // (all users' or the user's own): the sample folder, whose name
    // depends on the installation's language.
    void AddFoldersMadeOnDesktop(const std::list<ChangeEntry>& entries);

    // Entries without a path (the registry's) always belong. A path must be
    // full, without "." or ".." elements, and lie within a folder of the
    // scope, or be a desktop shortcut named after the product (any
    // version's name) directly on a desktop; a folder may also be one on the way to
    // a folder of the scope (the chain a run makes), unless the system
    // names it (a drive root, Program Files, the desktop...).
    bool Allows(const ChangeEntry& entry) const;

    // The product's scope: its installation and shortcut folders, its data
    // folders (all users' and the user's own).
    static InstallationScope ForProduct(const std::wstring& installFolder, const std::wstring& shortcutFolder);

private:
    bool Holds(std::wstring_view path) const;
    bool LeadsToAFolder(std::wstring_view path) const;

    std::vector<std::wstring> folders_;
};

}  // namespace journal
