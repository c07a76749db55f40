// Taking back the change of a file or shortcut entry: the file this run
// placed goes, and the backup comes back, but only a backup that is still
// the file the journal made.
#pragma once

#include "journal/change_entry.h"

namespace journal {

// Undoes one File or shortcut entry; failures are ignored, as a rollback
// goes on whatever happens.
//   - No backup: the path is deleted, unless an original that could not be
//     saved is still there (unsavedOriginal).
//   - A backup whose name no longer leads to the file the journal made
//     (swapped, renamed, removed): nothing is put into place and the path
//     keeps what it holds, since its original cannot be put back.
//   - Otherwise the path is deleted and the backup put there, with the
//     attributes it kept and the access list the file had before.
void UndoFileChange(const ChangeEntry& entry);

}  // namespace journal
