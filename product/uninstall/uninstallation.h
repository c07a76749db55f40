// The removal of one installation: the log's changes undone one by one,
// then what the log does not list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "journal/change_entry.h"
#include "journal/installation_scope.h"
#include "product/uninstall/report.h"

namespace uninstall {

class Uninstallation {
public:
    // removeUserData: the user data files go too; by default they stay.
    Uninstallation(std::wstring ownProgram, bool removeUserData, Report& report);

    const std::wstring& ownFolder() const { return ownFolder_; }

    // From now on only entries within scope are acted on; the others are
    // refused, as paths the installer never writes are.
    void LimitTo(journal::InstallationScope scope);

    // One change of the log, undone.
    void Undo(const journal::ChangeEntry& entry);

    // After the changes of a log read to its end: the program location
    // value, the log itself, this program and its folder, and then the
    // folders that could not go while these were still in them.
    void Finish(const std::wstring& logPath);

    // After the changes of a log read only in part, which still lists what
    // nothing else records: the log stays, and with it this program, their
    // folder and the program location value that leads the next installer
    // to them.
    void FinishKeepingTheLog(const std::wstring& logPath);

private:
    std::optional<std::wstring> RefusalOf(const journal::ChangeEntry& entry) const;
    void UndoFolder(const journal::ChangeEntry& entry);
    void UndoFile(const journal::ChangeEntry& entry);
    void UndoUninstallKey();
    void UndoAssociations();
    // Tries the folders kept while undoing once more, but not this
    // program's own folder.
    void RetryKeptFolders();
    // Removes a folder; one that holds this program's file, which goes at
    // the next restart, goes then too, after it.
    void RemoveOrScheduleFolder(const std::wstring& folder);

    std::wstring ownProgram_;
    std::wstring ownFolder_;
    bool removeUserData_;
    Report& report_;
    std::optional<journal::InstallationScope> scope_;
    std::vector<std::wstring> foldersKept_;  // newest first, as they were met
    bool atRestart_ = false;                 // this program's file goes at the next restart
};

}  // namespace uninstall
