// One recorded change of an installation: what kind of change, where, the
// backup of what it replaced, and how it ended. The journal records them,
// the uninstall log stores them, the uninstaller takes them back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// Which file a name stood for: volume serial number and file index. Backups
// lie in a folder the user may rearrange, so a name alone proves nothing.
struct FileIdentity {
    std::uint32_t volume = 0;
    std::uint32_t indexHigh = 0;
    std::uint32_t indexLow = 0;

    bool operator==(const FileIdentity&) const = default;
};

struct ChangeEntry {
    ChangeKind kind = Folder;
    std::wstring path;
    std::wstring backupPath;  // empty: no backup
    // The file the backup (or saved key) was when it was made; a backup is
    // put back only while its name still leads to this file.
    std::optional<FileIdentity> backupIdentity;
    // The access list (DACL with its control bits, self-relative) that the
    // replaced file had, given back to it when it is put back; empty for
    // entries without a file backup.
    std::vector<std::uint8_t> originalSecurity;
    bool succeeded = false;
    std::int32_t value = -1;  // the package entry kind for File entries
    // Something existed before this run (a file at path, the registry key)
    // but no backup of it could be made: rolling back must not remove it.
    bool unsavedOriginal = false;
};

}  // namespace journal
