// Folder listings: FindFirstFileW, FindNextFileW, FindClose. The listing is
// taken when the search starts; FindNextFileW hands it out entry by entry.

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/posix/file_internal.h"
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

// The data of one entry; false when the host cannot tell about it.
bool Describe(const fs::path& host, const std::wstring& name, WIN32_FIND_DATAW& data) {
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) return false;
    const bool directory = S_ISDIR(st.st_mode);
    const auto size = directory ? 0 : static_cast<std::uint64_t>(st.st_size);
    data = WIN32_FIND_DATAW{};
    data.dwFileAttributes = AttributesOf(host, directory);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    const std::size_t length = std::min<std::size_t>(name.size(), MAX_PATH - 1);
    name.copy(data.cFileName, length);
    data.cFileName[length] = L'\0';
    return true;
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

void AddDotEntries(const Target& folder, std::vector<WIN32_FIND_DATAW>& entries, std::wstring_view pattern) {
    if (SplitPath(folder.full).names.empty()) return;  // a drive's root has none
    WIN32_FIND_DATAW data;
    if (Matches(pattern, L".") && Describe(folder.host, L".", data)) entries.push_back(data);
    if (Matches(pattern, L"..") && Describe(folder.host.parent_path(), L"..", data)) entries.push_back(data);
}

bool FoldedLess(const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
    return FoldCase(std::wstring_view(a.cFileName)) < FoldCase(std::wstring_view(b.cFileName));
}

std::vector<WIN32_FIND_DATAW> List(const Target& folder, std::wstring_view pattern) {
    std::vector<WIN32_FIND_DATAW> entries;
    AddDotEntries(folder, entries, pattern);
    const std::size_t dots = entries.size();
    std::error_code ec;
    for (fs::directory_iterator it(folder.host, ec), end; !ec && it != end; it.increment(ec)) {
        const std::wstring name = Utf8ToWide(it->path().filename().string());
        WIN32_FIND_DATAW data;
        if (Matches(pattern, name) && Describe(it->path(), name, data)) entries.push_back(data);
    }
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(dots), entries.end(), FoldedLess);
    return entries;
}

// A pattern without wildcards names one entry, found whatever its case.
std::vector<WIN32_FIND_DATAW> Single(const wchar_t* pattern) {
    std::vector<WIN32_FIND_DATAW> entries;
    const auto target = Resolve(pattern);
    if (!target) return entries;
    WIN32_FIND_DATAW data;
    if (Describe(target->host, Utf8ToWide(target->host.filename().string()), data)) {
        entries.push_back(data);
    } else {
        SetLastError(MissingError(target->host));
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
        const Entry entry = Examine(folder->host);
        if (!entry.exists || !entry.directory) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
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
