// Deleting and moving (renaming) files and folders. Fault rules of moves are
// matched against the source path. Both act through the handle the path
// walk opened the entry by (path_walk.h), so what is deleted or moved is the
// entry checked; a move's new name is given relative to the walked folder.

#include "platform/file.h"
#include "platform/win32/file_internal.h"
#include "platform/win32/entry_changes.h"
#include "platform/win32/path_walk.h"

namespace platform {

using win32::WalkedPath;
using win32::files::Fail;
using win32::files::Succeeded;

namespace win32::files {

bool DeleteEntry(const wchar_t* path, bool folder) {
    auto walk = WalkedPath::ToEntry(path, DELETE);
    if (!walk) return false;
    if (!walk->entryExists()) return Fail(walk->entryError());
    // The system's own answers for the other kind of entry.
    const bool isFolder = (walk->entryAttributes() & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (isFolder != folder) return Fail(folder ? ERROR_DIRECTORY : ERROR_ACCESS_DENIED);
    if (!MarkForDeletion(walk->entry())) return false;
    // The entry goes, where it lingers, with the walk's handle.
    walk.reset();
    return Succeeded(true);
}

}  // namespace win32::files

bool DeleteFileW(const wchar_t* path) {
    if (win32::files::Refused(faults::Operation::FileDelete, path)) return false;
    return win32::files::DeleteEntry(path, false);
}

bool MoveFileExW(const wchar_t* from, const wchar_t* to, DWORD flags) {
    if (win32::files::Refused(faults::Operation::FileMove, from)) return false;
    const bool atRestart = (flags & MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
    // A null target means "delete at the next restart", and nothing else.
    if (to == nullptr && !atRestart) return Fail(ERROR_INVALID_PARAMETER);
    auto source = WalkedPath::ToEntry(from, DELETE);
    if (!source) return false;
    std::optional<WalkedPath> target;
    if (to != nullptr) {
        target = WalkedPath::ToEntry(to);
        if (!target) return false;
        // A link at the new name is replaced, never followed; the name is
        // taken relative to the folder held.
        target->releaseEntry();
    }
    if (atRestart || target->folder() == nullptr) {
        // The system moves it by name when it next starts; checked now.
        source->releaseEntry();
        return Succeeded(::MoveFileExW(source->fullPath().c_str(), to == nullptr ? nullptr : target->fullPath().c_str(),
                                       flags) != FALSE);
    }
    if (!source->entryExists()) return Fail(source->entryError());
    const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    if (win32::RenameInto(source->entry(), target->folder(), target->entryName(), replace)) return Succeeded(true);
    if (::GetLastError() != ERROR_NOT_SAME_DEVICE || (flags & MOVEFILE_COPY_ALLOWED) == 0) return false;
    // To another volume: the system copies and deletes by name, the new name
    // confirmed to lie where it was walked to.
    source->releaseEntry();
    if (!::MoveFileExW(source->fullPath().c_str(), target->fullPath().c_str(), flags)) return false;
    return target->ConfirmMade(target->fullPath().c_str(), !replace) && Succeeded(true);
}

// Through MoveFileExW, so that a move meets its fault rule once.
bool MoveFileW(const wchar_t* from, const wchar_t* to) { return MoveFileExW(from, to, MOVEFILE_COPY_ALLOWED); }

}  // namespace platform
