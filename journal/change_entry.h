// One recorded change of an installation: what kind of change, where, the
// backup of what it replaced, and how it ended. The journal records them,
// the uninstall log stores them, the uninstaller takes them back.
#pragma once

#include <cstdint>
#include <string>

namespace journal {

// The numbers are shared with the uninstall log.
enum ChangeKind : std::int32_t {
    Folder = 0,
    File = 1,
    ProgramShortcut = 2,
    UninstallShortcut = 3,
    DesktopShortcut = 4,
    UninstallKey = 5,
    Associations = 6,
    RuntimeSetup = 7,
};

struct ChangeEntry {
    ChangeKind kind = Folder;
    std::wstring path;
    std::wstring backupPath;  // empty: no backup
    bool succeeded = false;
    std::int32_t value = -1;  // the package entry kind for File entries
    // Something existed before this run (a file at path, the registry key)
    // but no backup of it could be made: rolling back must not remove it.
    bool unsavedOriginal = false;
};

}  // namespace journal
