// Writing the uninstall log: the earlier installation's entries merged with
// this run's, the whole file written anew as UTF-16LE text, and every backup
// of the run discarded. After this nothing can be rolled back.
#include <cstddef>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "app/identity.h"
#include "app/protected_access.h"
#include "journal/change_journal.h"
#include "journal/file_identity.h"
#include "journal/undo.h"
#include "journal/uninstall_log_format.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/same_path.h"
#include "platform/text.h"

namespace journal {

namespace {

namespace log = uninstall_log;

// Folders and files are the same change only when they name the same object;
// for every other kind there is one change of its kind per installation.
bool Supersedes(const ChangeEntry& newer, const ChangeEntry& earlier) {
    if (newer.kind != earlier.kind) return false;
    if (earlier.kind == Folder || earlier.kind == File) return platform::IsSamePath(newer.path, earlier.path);
    return true;
}

bool IsSuperseded(const ChangeEntry& earlier, const std::list<ChangeEntry>& entries) {
    for (const ChangeEntry& entry : entries) {
        if (Supersedes(entry, earlier)) return true;
    }
    return false;
}

// Newest earlier entry first, so that a kept entry takes part in the
// comparison of the older ones: a duplicate inside the earlier log also
// supersedes its older twin.
void MergeEarlierEntries(std::list<ChangeEntry>& earlier, std::list<ChangeEntry>& entries) {
    while (!earlier.empty()) {
        const auto last = std::prev(earlier.end());
        if (IsSuperseded(*last, entries)) {
            earlier.erase(last);
        } else {
            entries.splice(entries.begin(), earlier, last);
        }
    }
}

std::wstring HeaderLine(const std::wstring& text) {
    return log::kHeaderPrefix + text + log::kLineEnd;
}

std::wstring InstallText(const std::wstring& earlierInstallText) {
    std::wstring text = std::wstring(log::kInstallMarker) + L" " + std::wstring(app::kProductName) + L" " +
                        std::wstring(app::kProductVersionText);
    if (!earlierInstallText.empty()) text += log::kUpdateOpening + earlierInstallText + log::kUpdateClosing;
    return text;
}

// As many hyphens as line 4 has characters of text.
std::wstring RuleLine(const std::wstring& shortcutLine) {
    const std::size_t frame = std::wstring(log::kHeaderPrefix).size() + std::wstring(log::kLineEnd).size();
    const std::size_t count = shortcutLine.size() > frame ? shortcutLine.size() - frame : 0;
    return HeaderLine(std::wstring(count, L'-'));
}

std::vector<std::wstring> HeaderLines(const std::wstring& earlierInstallText, const std::wstring& installFolder,
                                      const std::wstring& shortcutFolder) {
    std::vector<std::wstring> lines;
    lines.push_back(HeaderLine(std::wstring(log::kVersionMarker) + std::to_wstring(log::kVersion)));
    lines.push_back(HeaderLine(log::kWarning));
    lines.push_back(HeaderLine(InstallText(earlierInstallText)));
    lines.push_back(HeaderLine(log::kInstallPathMarker + installFolder));
    lines.push_back(HeaderLine(log::kShortcutPathMarker + shortcutFolder));
    lines.push_back(RuleLine(lines.back()));
    return lines;
}

// The registry entries name what they stand for; the reader drops these
// paths and the writer supplies them again.
void FillRegistryText(ChangeEntry& entry) {
    if (entry.kind == UninstallKey) entry.path = ProductUninstallKeyLogName();
    if (entry.kind == Associations) entry.path = log::kAssociationsText;
}

// "0001:0101:1 -- C:\X\Y.exe": the index grows past four digits when it has to.
std::wstring EntryLine(std::size_t index, const ChangeEntry& entry) {
    const unsigned kindAndValue =
        (static_cast<unsigned>(entry.kind) << 8) + (static_cast<unsigned>(entry.value) & 0xFFu);
    wchar_t fields[64];
    std::swprintf(fields, std::size(fields), L"%04zu:%04x:%d ", index, kindAndValue, entry.succeeded ? 1 : 0);
    return fields + std::wstring(log::kPathSeparator) + L" " + entry.path + log::kLineEnd;
}

bool WriteBytes(platform::HANDLE file, const void* bytes, std::size_t size) {
    platform::DWORD written = 0;
    return platform::WriteFile(file, bytes, static_cast<platform::DWORD>(size), &written) && written == size;
}

// One write per line.
bool WriteLine(platform::HANDLE file, const std::wstring& line) {
    const std::vector<std::byte> bytes = platform::WideToUtf16LeBytes(line, false);
    return WriteBytes(file, bytes.data(), bytes.size());
}

}  // namespace

// Backups exist only until the run is committed. A name that no longer
// leads to the backup the journal made holds someone else's file, which is
// not ours to delete. One that cannot be deleted now is tried again at the
// end of the run.
void CChangeJournal::DeleteBackups() {
    for (ChangeEntry& entry : entries_) {
        if (entry.backupPath.empty()) continue;
        if (entry.backupIdentity && IdentityOf(entry.backupPath) == entry.backupIdentity &&
            DeleteFileClearingReadOnly(entry.backupPath) != platform::ERROR_SUCCESS) {
            leftoverBackups_.Add(entry.backupPath, *entry.backupIdentity);
        }
        entry.backupPath.clear();
    }
}

namespace {

constexpr platform::DWORD kLogAttributes = platform::FILE_ATTRIBUTE_READONLY | platform::FILE_ATTRIBUTE_ARCHIVE |
                                           platform::FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

bool CChangeJournal::WriteLog(const std::wstring& logPath, const std::wstring& installFolder,
                              const std::wstring& shortcutFolder) {
    MergeEarlierEntries(earlierEntries_, entries_);

    bool written = false;
    // An earlier log is read-only; it may as well not exist.
    platform::SetFileAttributesW(logPath.c_str(), platform::FILE_ATTRIBUTE_NORMAL);
    platform::UniqueHandle file(platform::CreateFileW(logPath.c_str(), platform::GENERIC_WRITE, 0,
                                                      platform::CREATE_ALWAYS, platform::FILE_ATTRIBUTE_NORMAL));
    if (file) {
        written = true;
        const unsigned char byteOrderMark[] = {0xFF, 0xFE};
        written = WriteBytes(file.get(), byteOrderMark, sizeof byteOrderMark) && written;
        for (const std::wstring& line : HeaderLines(earlierInstallText_, installFolder, shortcutFolder)) {
            written = WriteLine(file.get(), line) && written;
        }
        std::size_t index = 0;
        for (ChangeEntry& entry : entries_) {
            FillRegistryText(entry);
            written = WriteLine(file.get(), EntryLine(index++, entry)) && written;
        }
        file.reset();
        platform::SetFileAttributesW(logPath.c_str(), kLogAttributes);
        // The elevated uninstaller follows this file: only administrators
        // may change it, wherever the folder's list came from.
        written = app::TakeOverForInstallation(logPath, false) && written;
    }

    DeleteBackups();
    ForgetUnusedBackupFolder();
    return written;
}

}  // namespace journal
