// Uninstall.exe: the product's uninstaller. It reads the uninstall log that
// lies beside it and undoes what the log lists, newest first: files and
// shortcuts are deleted, folders removed when empty, the product's uninstall
// key and its file associations deleted. Then it removes the program location
// value, the log, itself and its own folder. It runs unattended: nothing is
// asked; "/Verbose" says each step on standard output, and whatever could not
// be undone is named on standard error.
//
// It counts itself in the instance counter it shares with the installer and
// the product while it runs, so that an installer started meanwhile waits.

#include <cstdio>
#include <exception>
#include <list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/error_text.h"
#include "app/executable_name.h"
#include "app/identity.h"
#include "app/instance_counter.h"
#include "app/version_info.h"
#include "journal/change_journal.h"
#include "journal/undo.h"
#include "journal/uninstall_log_reader.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/same_path.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace {

constexpr int kRemoved = 0;
// There is nothing to undo by: no log beside the program, or none it can read.
constexpr int kNoLog = 1;
// The removal ran, but something could not be undone (named on standard error).
constexpr int kIncomplete = 2;
// The program could not even begin.
constexpr int kStartFailure = 3;

constexpr std::wstring_view kLogName = L"Uninstall.ulog";
// Below HKEY_LOCAL_MACHINE: the maker's key, which holds the program location value.
constexpr std::wstring_view kMakerKeyPath = L"Software\\Quillon";

struct Options {
    bool verbose = false;  // "/Verbose": say each step on standard output
};

Options ParseOptions() {
    std::vector<std::wstring> arguments = platform::SplitCommandLine(platform::GetCommandLineW());
    Options options;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (platform::EqualsIgnoreCase(arguments[i], L"/Verbose")) options.verbose = true;
    }
    return options;
}

void Print(std::FILE* stream, const std::wstring& line) {
    const std::string text = platform::WideToUtf8(line);
    std::fprintf(stream, "%s\n", text.c_str());
    std::fflush(stream);
}

// How one step of the removal ended.
enum class Outcome {
    Done,
    AlreadyGone,  // nothing was there to remove: not a failure
    Kept,         // a folder that still holds something stays: not a failure
    Failed,
};

struct StepResult {
    Outcome outcome = Outcome::Done;
    platform::DWORD error = platform::ERROR_SUCCESS;
};

bool IsNotFound(platform::DWORD error) {
    return error == platform::ERROR_FILE_NOT_FOUND || error == platform::ERROR_PATH_NOT_FOUND;
}

StepResult FromError(platform::DWORD error) {
    if (error == platform::ERROR_SUCCESS) return {Outcome::Done, error};
    if (IsNotFound(error)) return {Outcome::AlreadyGone, error};
    return {Outcome::Failed, error};
}

// Says what became of each step and remembers whether any failed.
class Report {
public:
    explicit Report(bool verbose) : verbose_(verbose) {}

    void Step(const std::wstring& what, StepResult result) {
        switch (result.outcome) {
        case Outcome::Done: Say(what + L": done"); break;
        case Outcome::AlreadyGone: Say(what + L": already gone"); break;
        case Outcome::Kept: Say(what + L": kept, not empty"); break;
        case Outcome::Failed:
            failed_ = true;
            Print(stderr, what + L": failed: " + app::ErrorText(result.error) + L" (" +
                              std::to_wstring(result.error) + L")");
            break;
        }
    }
    void Say(const std::wstring& line) const {
        if (verbose_) Print(stdout, line);
    }
    bool anyFailed() const { return failed_; }

private:
    bool verbose_;
    bool failed_ = false;
};

// The path without its last element; empty when there is no folder part.
std::wstring FolderOf(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

bool Exists(const std::wstring& path) {
    return platform::GetFileAttributesW(path.c_str()) != platform::INVALID_FILE_ATTRIBUTES;
}

StepResult DeleteFile(const std::wstring& path) { return FromError(journal::DeleteFileClearingReadOnly(path)); }

// The shell is told of every folder that goes, as it was of every folder made.
StepResult RemoveFolder(const std::wstring& path) {
    const platform::DWORD error = journal::RemoveFolderIfEmpty(path);
    if (error == platform::ERROR_SUCCESS) {
        platform::SHChangeNotify(platform::SHCNE_RMDIR, platform::SHCNF_PATHW, path.c_str(), nullptr);
    }
    if (error == platform::ERROR_DIR_NOT_EMPTY) return {Outcome::Kept, error};
    return FromError(error);
}

StepResult FromRegistryResult(platform::LONG result) { return FromError(static_cast<platform::DWORD>(result)); }

StepResult DeleteValue(platform::HKEY root, const std::wstring& subKey, const std::wstring& name) {
    platform::HKEY key = nullptr;
    const platform::LONG opened = platform::RegOpenKeyExW(root, subKey.c_str(), 0, platform::KEY_SET_VALUE, &key);
    if (opened != platform::ERROR_SUCCESS) return FromRegistryResult(opened);
    const platform::LONG deleted = platform::RegDeleteValueW(key, name.c_str());
    platform::RegCloseKey(key);
    return FromRegistryResult(deleted);
}

// Deletes root\subKey when it holds neither values nor subkeys: what others
// put there stays.
StepResult DeleteKeyIfEmpty(platform::HKEY root, const std::wstring& subKey) {
    platform::HKEY key = nullptr;
    const platform::LONG opened = platform::RegOpenKeyExW(root, subKey.c_str(), 0, platform::KEY_READ, &key);
    if (opened != platform::ERROR_SUCCESS) return FromRegistryResult(opened);
    platform::DWORD subKeys = 0;
    platform::DWORD values = 0;
    const platform::LONG counted = platform::RegQueryInfoKeyW(key, &subKeys, &values);
    platform::RegCloseKey(key);
    if (counted != platform::ERROR_SUCCESS) return FromRegistryResult(counted);
    if (subKeys != 0 || values != 0) return {Outcome::Kept, platform::ERROR_SUCCESS};
    return FromRegistryResult(platform::RegDeleteKeyW(root, subKey.c_str()));
}

// The value where the next installer looks for this installation, and the
// maker's key when nothing else is left in it.
void RemoveProgramLocation(Report& report) {
    const std::wstring makerKey(kMakerKeyPath);
    const std::wstring valueName = app::ProductKeyName() + L" Path";
    report.Step(L"delete value HKEY_LOCAL_MACHINE\\" + makerKey + L"\\" + valueName,
                DeleteValue(platform::HKEY_LOCAL_MACHINE, makerKey, valueName));
    report.Step(L"delete key HKEY_LOCAL_MACHINE\\" + makerKey,
                DeleteKeyIfEmpty(platform::HKEY_LOCAL_MACHINE, makerKey));
}

// What the whole removal works with.
class Uninstallation {
public:
    Uninstallation(std::wstring ownProgram, Report& report)
        : ownProgram_(std::move(ownProgram)), ownFolder_(FolderOf(ownProgram_)), report_(report) {}

    const std::wstring& ownFolder() const { return ownFolder_; }

    // One change of the log, undone.
    void Undo(const journal::ChangeEntry& entry) {
        switch (entry.kind) {
        case journal::Folder: UndoFolder(entry.path); break;
        case journal::File:
        case journal::ProgramShortcut:
        case journal::UninstallShortcut:
        case journal::DesktopShortcut: UndoFile(entry); break;
        case journal::UninstallKey: UndoUninstallKey(); break;
        case journal::Associations: UndoAssociations(); break;
        case journal::RuntimeSetup:
            // The graphics runtime is shared with other programs: it stays.
            report_.Say(L"runtime setup: left in place");
            break;
        default: break;
        }
    }

    // After the log's changes: what the log does not list, the log itself,
    // this program and its folder, and then the folders that could not go
    // while these were still in them.
    void Finish(const std::wstring& logPath) {
        RemoveProgramLocation(report_);
        report_.Step(L"delete " + logPath, DeleteFile(logPath));
        // The host lets a running program's file go.
        report_.Step(L"delete " + ownProgram_, DeleteFile(ownProgram_));
        report_.Step(L"remove folder " + ownFolder_, RemoveFolder(ownFolder_));
        for (const std::wstring& folder : foldersKept_) {
            if (platform::IsSamePath(folder, ownFolder_)) continue;  // already tried
            report_.Step(L"remove folder " + folder, RemoveFolder(folder));
        }
    }

private:
    void UndoFolder(const std::wstring& path) {
        if (path.empty()) return;
        const StepResult result = RemoveFolder(path);
        // A folder that still holds something is tried again at the end,
        // when this program and its log have left it.
        if (result.outcome == Outcome::Kept) {
            foldersKept_.push_back(path);
        } else {
            report_.Step(L"remove folder " + path, result);
        }
    }

    void UndoFile(const journal::ChangeEntry& entry) {
        if (entry.path.empty()) return;  // a shortcut that was never made
        // This program goes last, after the log that names it.
        if (platform::IsSamePath(entry.path, ownProgram_)) return;
        const StepResult result = DeleteFile(entry.path);
        report_.Step(L"delete " + entry.path, result);
        if (result.outcome == Outcome::Done && entry.kind != journal::File) {
            platform::SHChangeNotify(platform::SHCNE_DELETE, platform::SHCNF_PATHW, entry.path.c_str(), nullptr);
        }
    }

    void UndoUninstallKey() {
        report_.Step(L"delete key " + journal::ProductUninstallKeyLogName(), FromError(journal::DeleteProductKey()));
    }

    void UndoAssociations() {
        for (const journal::KeyRemoval& removal : journal::RemoveAssociations()) {
            report_.Step(L"delete key " + removal.key, FromError(removal.error));
        }
    }

    std::wstring ownProgram_;
    std::wstring ownFolder_;
    Report& report_;
    std::vector<std::wstring> foldersKept_;  // newest first, as they were met
};

int Run() {
    const Options options = ParseOptions();
    Report report(options.verbose);
    const app::InstanceCounter counter;
    report.Say(app::ApplicationIdentity() + L": registered units " + std::to_wstring(counter.unitsAdded()));

    const std::wstring ownProgram = app::ExecutablePath();
    Uninstallation uninstallation(ownProgram, report);
    if (uninstallation.ownFolder().empty()) {
        Print(stderr, L"cannot name the folder of this program");
        return kStartFailure;
    }
    const std::wstring logPath = platform::JoinPath(uninstallation.ownFolder(), kLogName);
    if (!Exists(logPath)) {
        Print(stderr, L"no uninstall log: " + logPath);
        return kNoLog;
    }

    const journal::UninstallLog log = journal::ReadUninstallLog(logPath);
    // A log read as far as its "Install" line names the installation; one
    // that stopped before is not a log of a version this program knows.
    if (log.installText.empty()) {
        Print(stderr, L"not a readable uninstall log: " + logPath);
        return kNoLog;
    }
    report.Say(L"removing " + log.installText + L" as " + logPath + L" lists it");

    const std::list<journal::ChangeEntry>& entries = log.entries;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) uninstallation.Undo(*entry);
    uninstallation.Finish(logPath);

    return report.anyFailed() ? kIncomplete : kRemoved;
}

}  // namespace

int main() {
    try {
        return Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return kStartFailure;
    }
}
