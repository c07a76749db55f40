// Reading an uninstall log without a journal: the installer reads the
// earlier installation's log at start-up, the uninstaller reads its own.
#pragma once

#include <cstddef>
#include <list>
#include <optional>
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
    // Where the reading stopped: the number of the first line it could not
    // understand (from 0, every line counting, as the reading numbers them),
    // which may have been followed by more; nullopt when it read the file to
    // its end. A file that cannot be opened stops at line 0.
    std::optional<std::size_t> stoppedAtLine;
};

// Reads the log as far as it can be understood and keeps what was read until
// then; a file that cannot be opened reads as an empty log.
UninstallLog ReadUninstallLog(const std::wstring& path);

}  // namespace journal
