#include "engine/install_sequence.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "app/identity.h"
#include "app/installation_folder.h"
#include "app/texts.h"
#include "engine/extraction_callback.h"
#include "engine/registration.h"
#include "engine/registration_run.h"
#include "engine/runtime_setup.h"
#include "engine/shortcuts.h"
#include "engine/temporary_work_folder.h"
#include "journal/uninstall_log_format.h"
#include "package/package_reader.h"
#include "platform/file.h"
#include "platform/path.h"

namespace engine {

namespace {

constexpr unsigned kNextText = 6;
constexpr unsigned kOkText = 11;
constexpr unsigned kFailedText = 12;
constexpr unsigned kSampleFolderText = 18;
constexpr unsigned kClickToContinueText = 106;
constexpr unsigned kPreparingText = 114;
constexpr unsigned kShortcutsText = 117;
constexpr unsigned kRegistryText = 118;
constexpr unsigned kLogText = 119;
constexpr unsigned kFailedWithCodeText = 121;
constexpr unsigned kUnsafeFolderText = 132;

void EndLogLine(InstallPage& page, bool succeeded) {
    page.AppendLog(app::Text(succeeded ? kOkText : kFailedText) + L"\r\n");
}

// A step's log line begins with its text, which the status line shows too.
void BeginStep(InstallPage& page, unsigned text) {
    page.SetStatus(app::Text(text));
    page.AppendLog(app::Text(text));
}

// The installer leaves its two programs read-only.
void MakeReadOnly(const std::wstring& path) {
    if (path.empty()) return;
    const platform::DWORD attributes = platform::GetFileAttributesW(path.c_str());
    if (attributes == platform::INVALID_FILE_ATTRIBUTES) return;
    platform::SetFileAttributesW(path.c_str(), attributes | platform::FILE_ATTRIBUTE_READONLY);
}

// "Uninstall.ulog" beside the uninstaller, in the shell's path buffer;
// empty when there is no uninstaller or the name does not fit.
std::wstring UninstallLogPath(const std::wstring& uninstaller) {
    std::array<wchar_t, platform::MAX_PATH> buffer{};
    if (uninstaller.empty()) return {};
    const std::size_t length = std::min(uninstaller.size(), buffer.size() - 1);
    std::copy_n(uninstaller.begin(), length, buffer.begin());
    if (!platform::PathRemoveFileSpecW(buffer.data())) return {};
    if (!platform::PathAppendW(buffer.data(), journal::uninstall_log::kFileName)) return {};
    return buffer.data();
}

// Nothing has been done yet: the reason is shown and the run ends.
bool FailBeforeExtraction(InstallPage& page, const std::wstring& errorText) {
    page.SetStatus(app::FormatText(kFailedWithCodeText, errorText));
    page.AppendLog(errorText + L"\r\n");
    page.SetWaitCursor(false);
    return false;
}

// Where the earlier log's entries may lie to be acted on: this run's
// folders and the folders that log records.
journal::InstallationScope EarlierEntriesScope(const app::InstallState& state, const journal::CChangeJournal& journal) {
    journal::InstallationScope scope = journal::InstallationScope::ForProduct(state.installFolder, state.shortcutFolder);
    scope.AddFolder(journal.earlierInstallFolder());
    scope.AddFolder(journal.earlierShortcutFolder());
    scope.AddFoldersMadeOnDesktop(journal.earlierEntries());
    return scope;
}

}  // namespace

InstallSequence::InstallSequence(app::InstallState& state, journal::CChangeJournal& journal, PackageOpener openPackage)
    : state_(state), journal_(journal), openPackage_(std::move(openPackage)) {
    if (!openPackage_) openPackage_ = package::OpenPackage;
}

bool InstallSequence::DoInstall(InstallPage& page) {
    page.AppendLog(L"", true);
    page.SetWaitCursor(true);
    page.SetStatus(app::Text(kPreparingText));

    // The product is started from the installation folder with the
    // installer's rights: no standard user may be able to change it. (An
    // earlier installation's folder is safe: its log was followed only so.)
    if (!app::IsSafeInstallFolder(state_.installFolder)) {
        const std::wstring text = app::FormatText(kUnsafeFolderText, state_.installFolder);
        page.SetStatus(text);
        page.AppendLog(text + L"\r\n");
        page.SetWaitCursor(false);
        return false;
    }

    // Every run has a work folder of its own, made by the run itself.
    std::wstring errorText;
    if (!MakeTemporaryFolderName(state_.temporaryFolder, errorText)) return FailBeforeExtraction(page, errorText);
    TemporaryWorkFolder work(state_.temporaryFolder);
    if (!work.Create(errorText)) return FailBeforeExtraction(page, errorText);

    const std::wstring sampleFolder = app::FormatText(kSampleFolderText, std::wstring(app::kProductName));
    journal_.KeepEarlierEntriesWithin(EarlierEntriesScope(state_, journal_));
    page.SetProgress(0);

    std::unique_ptr<std::istream> package = openPackage_();
    ExtractionCallback callback(page, journal_, *package, state_.installKind, work.files());
    const bool extracted = package::ExtractAll(*package, {state_.installFolder, sampleFolder, work.folder()},
                                               std::ref(callback));
    if (!extracted) {
        // The callback has shown the error; everything the run did goes.
        journal_.Rollback();
        package.reset();
        work.CleanUp();
        page.SetWaitCursor(false);
        return false;
    }
    work.RecordExtracted();
    const ExtractedPrograms programs = callback.programs();
    MakeReadOnly(programs.mainProgram);
    MakeReadOnly(programs.uninstaller);

    if (state_.menuShortcut || state_.desktopShortcut) {
        BeginStep(page, kShortcutsText);
        EndLogLine(page, CreateShortcuts(state_, programs, journal_));
    }

    RunGraphicsRuntimeStep(work, state_.installKind, journal_, page);

    BeginStep(page, kRegistryText);
    bool registered =
        RegisterUninstall(journal_, UninstallRegistration{programs.mainProgram, programs.uninstaller,
                                                          state_.productLanguage});
    WriteProgramLocation(programs.mainProgram);
    registered = RunRegistration(journal_, state_.instanceLock, programs.mainProgram, state_.installedFileVersion) &&
                 registered;
    EndLogLine(page, registered);

    BeginStep(page, kLogText);
    const std::wstring logPath = UninstallLogPath(programs.uninstaller);
    EndLogLine(page, !logPath.empty() && journal_.WriteLog(logPath, state_.installFolder, state_.shortcutFolder));
    page.SetStatus(app::FormatText(kClickToContinueText, app::Text(kNextText)));

    package.reset();
    work.CleanUp();
    page.SetWaitCursor(false);
    return true;
}

}  // namespace engine
