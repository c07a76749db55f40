#include "engine/extraction_callback.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <variant>

#include "app/access_rights.h"
#include "app/install_state.h"
#include "app/texts.h"
#include "engine/progress.h"
#include "engine/shown_path.h"
#include "package/compress_error.h"
#include "package/error_code_text.h"
#include "package/package_reader.h"
#include "platform/file.h"
#include "platform/path.h"

namespace engine {

namespace {

using package::notification;

constexpr unsigned kOkText = 11;
constexpr unsigned kFailedText = 12;
constexpr unsigned kPreparingText = 114;
constexpr unsigned kCopyingFileText = 115;
constexpr unsigned kFailedWithCodeText = 121;
constexpr const wchar_t* kLineBreak = L"\r\n";

// What the user may do with a data file the product keeps for them: read,
// change and delete it.
void GrantUserData(const std::wstring& path) {
    // A refused grant leaves the file as it is; the installation goes on.
    (void)app::GrantUsersAccess(path, app::kUserDataFileAccess, app::kUserDataFileAceFlags);
}

bool FileExists(const std::wstring& path) { return platform::PathFileExistsW(path.c_str()); }

}  // namespace

ExtractionCallback::ExtractionCallback(InstallPage& page, journal::CChangeJournal& journal, std::istream& package,
                                       std::int32_t installKind, std::vector<std::wstring>& temporaryFiles)
    : page_(page), journal_(journal), package_(package), installKind_(installKind), temporaryFiles_(temporaryFiles) {}

notification::result ExtractionCallback::operator()(const notification& note) {
    const result answer = std::visit([this](const auto& alternative) { return On(alternative); }, note.value());
    page_.PumpMessages();
    return answer;
}

void ExtractionCallback::EndLogLine(unsigned text) { page_.AppendLog(app::Text(text) + kLineBreak); }

// The whole package is decompressed once into nothing before a byte is
// written, so that a damaged package changes nothing on disk.
notification::result ExtractionCallback::On(const notification::start&) {
    page_.SetStatus(app::Text(kPreparingText));
    page_.AppendLog(app::Text(kPreparingText));
    if (!package::VerifyPackage(package_)) {
        throw std::system_error(package::make_error_code(package::compress_errc::damaged_package));
    }
    package_.clear();
    package_.seekg(0);
    EndLogLine(kOkText);
    return notification::proceed;
}

notification::result ExtractionCallback::On(const notification::finish&) { return notification::proceed; }

notification::result ExtractionCallback::On(const notification::file_begin& begin) {
    const package::PackageEntry& entry = begin.entry;
    switch (entry.kind) {
        case package::MainProgram:
            programs_.mainProgram = entry.targetPath;
            break;
        case package::Uninstaller:
            programs_.uninstaller = entry.targetPath;
            break;
        case package::UserDataFile:
            return BeginUserData(entry);
        case package::SampleFile:
            // An update keeps the examples the user has, changed or not.
            if (installKind_ == app::Update) return notification::skip;
            break;
        case package::TemporaryFile:
            temporaryFiles_.push_back(entry.targetPath);
            break;
        default:
            break;
    }
    return Write(entry);
}

// The user's own data are never overwritten: a file the earlier
// installation placed stays as the user left it (even deleted), and a file
// that is there for another reason stays too, recorded as this run's.
notification::result ExtractionCallback::BeginUserData(const package::PackageEntry& entry) {
    if (installKind_ != app::Fresh && journal_.WasInstalledEarlier(entry.targetPath)) {
        GrantUserData(entry.targetPath);
        return notification::skip;
    }
    if (!FileExists(entry.targetPath)) return Write(entry);
    journal_.RecordFile(entry.targetPath, package::UserDataFile, true);
    journal_.Commit(true);
    GrantUserData(entry.targetPath);
    return notification::skip;
}

notification::result ExtractionCallback::Write(const package::PackageEntry& entry) {
    const std::wstring text = app::FormatText(kCopyingFileText, ShownPath(entry.targetPath));
    // Temporary files go with the work folder at the end of the run; the
    // journal never hears of them.
    if (entry.kind != package::TemporaryFile) {
        // User data are copied aside, so that the file stays in place.
        journal_.RecordFile(entry.targetPath, static_cast<std::int32_t>(entry.kind),
                            entry.kind == package::UserDataFile);
    }
    page_.SetStatusPath(text);
    page_.AppendLog(text);
    return notification::proceed;
}

notification::result ExtractionCallback::On(const notification::file_end& end) {
    if (end.entry.kind == package::UserDataFile) GrantUserData(end.entry.targetPath);
    if (end.entry.kind != package::TemporaryFile) journal_.Commit(true);
    EndLogLine(kOkText);
    return notification::proceed;
}

notification::result ExtractionCallback::On(const notification::progress& progress) {
    page_.SetProgress(ProgressPercent(progress.position, progress.total));
    return notification::proceed;
}

notification::result ExtractionCallback::On(const notification::error& error) {
    journal_.Commit(false);
    EndLogLine(kFailedText);
    page_.SetStatus(app::FormatText(kFailedWithCodeText, package::ErrorCodeText(error.code)));
    return notification::abort;
}

}  // namespace engine
