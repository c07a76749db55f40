// Uninstall.exe: the product's uninstaller. It reads the uninstall log that
// lies beside it and undoes what the log lists, newest first: files and
// shortcuts are deleted, folders removed when empty, the product's uninstall
// key and its file associations deleted. The user data files stay unless
// "/RemoveUserData" asks for them, and so does any file or folder whose path
// is not one the installer writes. Then it removes the program location
// value, the log, itself and its own folder; but a log it could read only in
// part stays, with all of these. It runs unattended: nothing is asked;
// "/Verbose" says each step on standard output, and whatever could not be
// undone is named on standard error.
//
// It counts itself in the instance counter it shares with the installer and
// the product while it runs, so that an installer started meanwhile waits.

#include <cstdio>
#include <exception>
#include <list>
#include <string>
#include <string_view>
#include <utility>

#include "app/executable_name.h"
#include "app/instance_counter.h"
#include "app/trusted_file.h"
#include "app/version_info.h"
#include "journal/change_entry.h"
#include "journal/uninstall_log_reader.h"
#include "platform/file.h"
#include "platform/library_search.h"
#include "platform/path.h"
#include "platform/process.h"
#include "product/uninstall/options.h"
#include "product/uninstall/report.h"
#include "product/uninstall/uninstallation.h"

namespace {

using uninstall::Print;

constexpr int kRemoved = 0;
// There is nothing to undo by: no log beside the program, none it can read,
// or one that users other than the administrators can change.
constexpr int kNoLog = 1;
// The removal ran, but something could not be undone or was refused (named
// on standard error).
constexpr int kIncomplete = 2;
// The program could not even begin.
constexpr int kStartFailure = 3;
// The log could be read only in part: what it lists from the line that
// stopped the reading on is left, and so is the log.
constexpr int kLogReadInPart = 4;

constexpr std::wstring_view kLogName = L"Uninstall.ulog";

bool Exists(const std::wstring& path) {
    return platform::GetFileAttributesW(path.c_str()) != platform::INVALID_FILE_ATTRIBUTES;
}

int Run() {
    const uninstall::Options options =
        uninstall::ParseOptions(platform::SplitCommandLine(platform::GetCommandLineW()));
    uninstall::Report report(options.verbose);
    const app::InstanceCounter counter;
    report.Say(app::ApplicationIdentity() + L": registered units " + std::to_wstring(counter.unitsAdded()));

    uninstall::Uninstallation uninstallation(app::ExecutablePath(), options.removeUserData, report);
    if (uninstallation.ownFolder().empty()) {
        Print(stderr, L"cannot name the folder of this program");
        return kStartFailure;
    }
    const std::wstring logPath = platform::JoinPath(uninstallation.ownFolder(), kLogName);
    if (!Exists(logPath)) {
        Print(stderr, L"no uninstall log: " + logPath);
        return kNoLog;
    }

    // The log says what this program, run as administrator, deletes: a log
    // a standard user could have changed would let them choose.
    if (!app::IsTrustedInstallationFile(logPath)) {
        Print(stderr, L"the uninstall log can be changed by users other than the administrators, so it is not "
                      L"followed: " + logPath);
        return kNoLog;
    }
    const journal::UninstallLog log = journal::ReadUninstallLog(logPath);
    // A log read as far as its "Install" line names the installation; one
    // that stopped before is not a log of a version this program knows.
    if (log.installText.empty()) {
        Print(stderr, L"not a readable uninstall log: " + logPath);
        return kNoLog;
    }
    if (log.stoppedAtLine) {
        // Counted from 1 here, as an editor shows the lines.
        Print(stderr, L"cannot read line " + std::to_wstring(*log.stoppedAtLine + 1) + L" of " + logPath +
                          L": only what it lists before that line is undone, and the log stays");
    }
    report.Say(L"removing " + log.installText + L" as " + logPath + L" lists it");
    journal::InstallationScope scope = journal::InstallationScope::ForProduct(log.installFolder, log.shortcutFolder);
    scope.AddFolder(uninstallation.ownFolder());
    scope.AddFoldersMadeOnDesktop(log.entries);
    uninstallation.LimitTo(std::move(scope));

    const std::list<journal::ChangeEntry>& entries = log.entries;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) uninstallation.Undo(*entry);
    if (log.stoppedAtLine) {
        uninstallation.FinishKeepingTheLog(logPath);
        return kLogReadInPart;
    }
    uninstallation.Finish(logPath);
    return report.anyFailed() ? kIncomplete : kRemoved;
}

}  // namespace

int main() {
    platform::LimitLibrarySearchToSystemFolder();
    try {
        return Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return kStartFailure;
    }
}
