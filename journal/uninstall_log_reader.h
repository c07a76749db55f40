// Reading an uninstall log without a journal: the installer reads the
// earlier installation's log at start-up, the uninstaller reads its own.
#pragma once

#include <list>
#include <string>

#include "journal/change_entry.h"

namespace journal {

struct UninstallLog {
    // Product and version of the installation that wrote the log, from its
    // "Install" line; empty when the reading stopped before it.
    std::wstring installText;
    // The folders the log names, kept only when they exist now.
    std::wstring installFolder;
    std::wstring shortcutFolder;
    std::list<ChangeEntry> entries;  // in file order, without backups
};

// Reads the log as far as it can be understood and keeps what was read until
// then; a file that cannot be opened reads as an empty log.
UninstallLog ReadUninstallLog(const std::wstring& path);

}  // namespace journal
