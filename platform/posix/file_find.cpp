// Folder listings: FindFirstFileW, FindNextFileW, FindClose. The listing is
// taken when the search starts; FindNextFileW hands it out entry by entry.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/posix/access_check.h"
#include "platform/posix/access_enforce.h"
#include "platform/posix/file_internal.h"
#include "platform/posix/host_entry.h"
#include "platform/text.h"

namespace platform {

using namespace posix::files;

namespace {

class FindObject final : public KernelObject {
public:
    std::vector<WIN32_FIND_DATAW> entries;
    std::size_t next = 0;
};

bool HasWildcards(std::wstring_view text) { return text.find_first_of(L"*?") != std::wstring_view::npos; }

// "*" any run of characters, "?" any one; letter case does not matter.
bool MatchesPlain(std::wstring_view pattern, std::wstring_view name) {
    std::size_t p = 0, n = 0;
    std::size_t starP = std::wstring_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::wstring_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

// As the system does, "x.*" also finds "x" without an extension, so "*.*"
// finds everything.
bool Matches(std::wstring_view pattern, std::wstring_view name) {
    if (MatchesPlain(pattern, name)) return true;
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == L".*" &&
        name.find(L'.') == std::wstring_view::npos) {
        return MatchesPlain(pattern.substr(0, pattern.size() - 2), name);
    }
    return false;
}

// The data of one entry; false when the host cannot tell about it. Inside
// the machine a link (or pipe, socket, device) shows as itself: a plain entry
// that calls on it then refuse, never with its target's facts.
bool Describe(const Target& entry, const std::wstring& name, WIN32_FIND_DATAW& data) {
    struct stat st {};
    if (!posix::StatEntry(entry.place, st)) return false;
    const bool windows = posix::IsWindowsEntry(entry.place, st);
    const bool directory = windows && S_ISDIR(st.st_mode);
    const auto size = directory || !windows ? 0 : static_cast<std::uint64_t>(st.st_size);
    data = WIN32_FIND_DATAW{};
    data.dwFileAttributes = windows ? AttributesOf(entry, directory) : FILE_ATTRIBUTE_NORMAL;
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    const std::size_t length = std::min<std::size_t>(name.size(), MAX_PATH - 1);
    name.copy(data.cFileName, length);
    data.cFileName[length] = L'\0';
    return true;
}

// The entry called name in the folder open as folderFd.
Target Child(const Target& folder, const std::shared_ptr<const posix::UniqueFd>& folderFd, const std::string& name) {
    Target child;
    child.host = folder.host / name;
    child.place.path = child.host;
    child.place.folder = folderFd;
    child.place.name = name;
    child.place.door = folder.place.door;
    return child;
}

// Splits "C:\dir\*.txt" into the folder "C:\dir\" and the name pattern.
std::pair<std::wstring, std::wstring> SplitPattern(std::wstring_view pattern) {
    std::size_t cut = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (IsSeparator(pattern[i]) || (i == 1 && pattern[i] == L':')) cut = i + 1;
    }
    std::wstring folder(pattern.substr(0, cut));
    if (folder.empty()) folder = L".";
    return {folder, std::wstring(pattern.substr(cut))};
}

void AddDotEntries(const Target& folder, const std::shared_ptr<const posix::UniqueFd>& folderFd,
                   std::vector<WIN32_FIND_DATAW>& entries, std::wstring_view pattern) {
    if (SplitPath(folder.full).names.empty()) return;  // a drive's root has none
    WIN32_FIND_DATAW data;
    if (Matches(pattern, L".") && Describe(Child(folder, folderFd, "."), L".", data)) entries.push_back(data);
    if (Matches(pattern, L"..") && Describe(Child(folder, folderFd, ".."), L"..", data)) entries.push_back(data);
}

bool FoldedLess(const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
    return FoldCase(std::wstring_view(a.cFileName)) < FoldCase(std::wstring_view(b.cFileName));
}

// The folder is opened without following a link and listed through its
// descriptor, so that each entry is examined where it was found.
std::vector<WIN32_FIND_DATAW> List(const Target& folder, std::wstring_view pattern) {
    std::vector<WIN32_FIND_DATAW> entries;
    auto folderFd = std::make_shared<const posix::UniqueFd>(OpenTarget(folder, O_RDONLY | O_DIRECTORY));
    if (!folderFd->valid()) return entries;
    AddDotEntries(folder, folderFd, entries, pattern);
    const std::size_t dots = entries.size();
    const int listing = ::fcntl(folderFd->get(), F_DUPFD_CLOEXEC, 0);
    DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (dir == nullptr) {
        if (listing >= 0) ::close(listing);
        return entries;
    }
    while (const dirent* found = ::readdir(dir)) {
        const std::string hostName = found->d_name;
        if (hostName == "." || hostName == "..") continue;
        const std::wstring name = Utf8ToWide(hostName);
        WIN32_FIND_DATAW data;
        if (Matches(pattern, name) && Describe(Child(folder, folderFd, hostName), name, data)) entries.push_back(data);
    }
    ::closedir(dir);
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(dots), entries.end(), FoldedLess);
    return entries;
}

// A pattern without wildcards names one entry, found whatever its case.
std::vector<WIN32_FIND_DATAW> Single(const wchar_t* pattern) {
    std::vector<WIN32_FIND_DATAW> entries;
    const auto target = Resolve(pattern);
    if (!target) return entries;
    const Entry entry = Examine(*target);
    WIN32_FIND_DATAW data;
    if (entry.error != 0) {
        SetLastError(entry.error);
    } else if (entry.exists && Describe(*target, Utf8ToWide(target->host.filename().string()), data)) {
        entries.push_back(data);
    } else {
        SetLastError(MissingError(*target));
    }
    return entries;
}

}  // namespace

HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* data) {
    if (pattern == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const auto [folderText, name] = SplitPattern(pattern);
    if (name.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<WIN32_FIND_DATAW> entries;
    if (HasWildcards(name)) {
        const auto folder = Resolve(folderText.c_str());
        if (!folder) return INVALID_HANDLE_VALUE;
        const Entry entry = Examine(*folder);
        if (!entry.exists || !entry.directory) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        if (!MayOpen(*folder, posix::security::kFileReadData)) return INVALID_HANDLE_VALUE;
        entries = List(*folder, name);
        if (entries.empty()) SetLastError(ERROR_FILE_NOT_FOUND);
    } else {
        entries = Single(pattern);
    }
    if (entries.empty()) return INVALID_HANDLE_VALUE;
    auto find = std::make_unique<FindObject>();
    find->entries = std::move(entries);
    *data = find->entries[0];
    find->next = 1;
    SetLastError(ERROR_SUCCESS);
    return find.release();
}

bool FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* data) {
    auto* find = handle == nullptr || handle == INVALID_HANDLE_VALUE ? nullptr : dynamic_cast<FindObject*>(handle);
    if (find == nullptr) return Fail(ERROR_INVALID_HANDLE);
    if (data == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    if (find->next >= find->entries.size()) return Fail(ERROR_NO_MORE_FILES);
    *data = find->entries[find->next++];
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool FindClose(HANDLE handle) {
    auto* find = handle == nullptr || handle == INVALID_HANDLE_VALUE ? nullptr : dynamic_cast<FindObject*>(handle);
    if (find == nullptr) return Fail(ERROR_INVALID_HANDLE);
    delete find;
    SetLastError(ERROR_SUCCESS);
    return true;
}

}  // namespace platform
