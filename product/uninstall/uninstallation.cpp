#include "product/uninstall/uninstallation.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "journal/change_journal.h"
#include "journal/undo.h"
#include "package/notification.h"
#include "platform/path.h"
#include "platform/same_path.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "product/uninstall/path_rule.h"
#include "product/uninstall/removal_steps.h"

namespace uninstall {

namespace {

// The path without its last element; empty when there is no folder part.
std::wstring FolderOf(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

// A user data file may have been the user's own before the installation
// (the installer keeps such a file and records it all the same), and is the
// user's work after it.
bool IsUserData(const journal::ChangeEntry& entry) {
    return entry.kind == journal::File && entry.value == static_cast<std::int32_t>(package::UserDataFile);
}

}  // namespace

Uninstallation::Uninstallation(std::wstring ownProgram, bool removeUserData, Report& report)
    : ownProgram_(std::move(ownProgram)),
      ownFolder_(FolderOf(ownProgram_)),
      removeUserData_(removeUserData),
      report_(report) {}

void Uninstallation::LimitTo(journal::InstallationScope scope) { scope_ = std::move(scope); }

std::optional<std::wstring> Uninstallation::RefusalOf(const journal::ChangeEntry& entry) const {
    if (auto refusal = uninstall::RefusalOf(entry.path)) return refusal;
    if (scope_ && !scope_->Allows(entry)) return L"not in the installation's folders";
    return std::nullopt;
}

void Uninstallation::Undo(const journal::ChangeEntry& entry) {
    switch (entry.kind) {
    case journal::Folder: UndoFolder(entry); break;
    case journal::File:
    case journal::ProgramShortcut:
    case journal::UninstallShortcut:
    case journal::DesktopShortcut: UndoFile(entry); break;
    case journal::UninstallKey: UndoUninstallKey(); break;
    case journal::Associations: UndoAssociations(); break;
    case journal::RuntimeSetup:
        // The graphics runtime is shared with other programs: it stays. The
        // entry's text is a status line, not a path.
        report_.Say(L"runtime setup: left in place");
        break;
    default: break;
    }
}

void Uninstallation::Finish(const std::wstring& logPath) {
    RemoveProgramLocation(report_);
    report_.Step(L"delete " + logPath, DeleteFile(logPath));
    // Our machine lets a running program's file go; Windows keeps it, and
    // the file, its folder and the folders around it go at the next restart.
    StepResult program = DeleteFile(ownProgram_);
    if (InUse(program)) program = DeleteAtRestart(ownProgram_);
    atRestart_ = program.outcome == Outcome::AtRestart;
    report_.Step(L"delete " + ownProgram_, program);
    RemoveOrScheduleFolder(ownFolder_);
    RetryKeptFolders();
}

void Uninstallation::RemoveOrScheduleFolder(const std::wstring& folder) {
    StepResult result = RemoveFolder(folder);
    const bool holdsThisProgram = platform::IsWithinFolder(ownFolder_, folder);
    if (atRestart_ && result.outcome == Outcome::Kept && holdsThisProgram) result = DeleteAtRestart(folder);
    report_.Step(L"remove folder " + folder, result);
}

void Uninstallation::FinishKeepingTheLog(const std::wstring& logPath) {
    report_.Kept(L"delete " + logPath, L"not read to its end");
    report_.Kept(L"delete " + ownProgram_, L"beside its log");
    report_.Kept(L"remove folder " + ownFolder_, L"holds the log");
    report_.Kept(L"delete the program location value", L"leads the next installer to the log");
    RetryKeptFolders();
}

void Uninstallation::UndoFolder(const journal::ChangeEntry& entry) {
    const std::wstring& path = entry.path;
    if (path.empty()) return;
    const std::wstring what = L"remove folder " + path;
    if (const std::optional<std::wstring> refusal = RefusalOf(entry)) {
        report_.Refused(what, *refusal);
        return;
    }
    const StepResult result = RemoveFolder(path);
    // A folder that still holds something is tried again at the end, when
    // this program and its log have left it.
    if (result.outcome == Outcome::Kept) {
        foldersKept_.push_back(path);
    } else {
        report_.Step(what, result);
    }
}

void Uninstallation::UndoFile(const journal::ChangeEntry& entry) {
    if (entry.path.empty()) return;  // a shortcut that was never made
    const std::wstring what = L"delete " + entry.path;
    if (const std::optional<std::wstring> refusal = RefusalOf(entry)) {
        report_.Refused(what, *refusal);
        return;
    }
    // This program goes last, after the log that names it.
    if (platform::IsSamePath(entry.path, ownProgram_)) return;
    if (IsUserData(entry) && !removeUserData_) {
        report_.Kept(what, L"user data");
        return;
    }
    const StepResult result = DeleteFile(entry.path);
    report_.Step(what, result);
    if (result.outcome == Outcome::Done && entry.kind != journal::File) {
        platform::SHChangeNotify(platform::SHCNE_DELETE, platform::SHCNF_PATHW, entry.path.c_str(), nullptr);
    }
}

void Uninstallation::UndoUninstallKey() {
    report_.Step(L"delete key " + journal::ProductUninstallKeyLogName(), FromError(journal::DeleteProductKey()));
}

void Uninstallation::UndoAssociations() {
    for (const journal::KeyRemoval& removal : journal::RemoveAssociations()) {
        report_.Step(L"delete key " + removal.key, FromError(removal.error));
    }
}

void Uninstallation::RetryKeptFolders() {
    for (const std::wstring& folder : foldersKept_) {
        if (platform::IsSamePath(folder, ownFolder_)) continue;  // tried with this program, or kept with the log
        RemoveOrScheduleFolder(folder);
    }
}

}  // namespace uninstall
