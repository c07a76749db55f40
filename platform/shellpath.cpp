// The shell's path helpers. They work in place in buffers of MAX_PATH
// characters: a result that would not fit fails and leaves the buffer as it
// was. Only the backslash separates elements here, as in the shell.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/path.h"

namespace platform {

namespace {

// The text of a MAX_PATH buffer; nullopt when it holds no terminator, so
// nothing past the buffer is ever read.
std::optional<std::wstring_view> BufferText(const wchar_t* buffer) {
    if (buffer == nullptr) return std::nullopt;
    std::size_t length = 0;
    while (length < MAX_PATH && buffer[length] != L'\0') ++length;
    if (length == MAX_PATH) return std::nullopt;
    return std::wstring_view(buffer, length);
}

bool Store(wchar_t* buffer, std::wstring_view text) {
    if (text.size() >= MAX_PATH) return false;
    text.copy(buffer, text.size());
    buffer[text.size()] = L'\0';
    return true;
}

bool HasDrive(std::wstring_view path) {
    return path.size() >= 2 && path[1] == L':' &&
           ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

// The part of a path that ".." never climbs above: "C:\", "C:", "\\" or "\".
std::size_t RootLength(std::wstring_view path) {
    if (HasDrive(path)) return path.size() >= 3 && path[2] == L'\\' ? 3 : 2;
    if (path.substr(0, 2) == L"\\\\") return 2;
    return !path.empty() && path[0] == L'\\' ? 1 : 0;
}

// Resolves "." and ".." elements. A relative path loses leading ones and
// then starts at the root, as the shell's canonical form does.
std::wstring Canonical(std::wstring_view path) {
    std::wstring root(path.substr(0, RootLength(path)));
    std::wstring_view rest = path.substr(root.size());
    std::vector<std::wstring_view> names;
    bool droppedLeading = false;
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t end = std::min(rest.find(L'\\', start), rest.size());
        const std::wstring_view name = rest.substr(start, end - start);
        if (name == L"..") {
            if (!names.empty()) names.pop_back();
            else droppedLeading = true;
        } else if (name == L".") {
            if (names.empty()) droppedLeading = true;
        } else {
            names.push_back(name);
        }
        start = end + 1;
    }
    if (root.empty() && droppedLeading) root = L"\\";
    std::wstring out = root;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += L'\\';
        out += names[i];
    }
    return out;
}

bool HasRelativeElement(std::wstring_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(L'\\', start), path.size());
        const std::wstring_view name = path.substr(start, end - start);
        if (name == L"." || name == L"..") return true;
        start = end + 1;
    }
    return false;
}

template <typename Char>
Char* FileNameOf(Char* path) {
    if (path == nullptr) return nullptr;
    Char* name = path;
    for (Char* p = path; *p != L'\0'; ++p) {
        const bool separator = *p == L'\\' || *p == L'/' || *p == L':';
        if (separator && p[1] != L'\0' && p[1] != L'\\' && p[1] != L'/') name = p + 1;
    }
    return name;
}

}  // namespace

bool PathAppendW(wchar_t* path, const wchar_t* more) {
    const auto base = BufferText(path);
    const auto addition = BufferText(more);
    if (!base || !addition) return false;
    std::wstring_view tail = *addition;
    while (!tail.empty() && tail.front() == L'\\') tail.remove_prefix(1);
    std::wstring joined;
    if (HasDrive(tail)) {
        joined = tail;  // a path with a drive stands on its own
    } else {
        joined = *base;
        if (!joined.empty() && joined.back() != L'\\' && !tail.empty()) joined += L'\\';
        joined += tail;
    }
    if (HasRelativeElement(joined)) joined = Canonical(joined);
    return Store(path, joined);
}

bool PathRemoveFileSpecW(wchar_t* path) {
    const auto text = BufferText(path);
    if (!text || text->empty()) return false;
    const std::size_t slash = text->rfind(L'\\');
    std::size_t keep = 0;
    if (slash == std::wstring_view::npos) {
        keep = HasDrive(*text) ? 2 : 0;  // "C:name" keeps "C:"
    } else {
        const bool rootSlash = slash + 1 == RootLength(*text) || (slash == 1 && (*text)[0] == L'\\');
        keep = rootSlash ? slash + 1 : slash;
    }
    if (keep >= text->size()) return false;
    path[keep] = L'\0';
    return true;
}

const wchar_t* PathFindFileNameW(const wchar_t* path) { return FileNameOf(path); }
wchar_t* PathFindFileNameW(wchar_t* path) { return FileNameOf(path); }

void PathRemoveExtensionW(wchar_t* path) {
    wchar_t* name = FileNameOf(path);
    if (name == nullptr) return;
    // The extension is the last dot of the name not followed by a blank.
    wchar_t* dot = nullptr;
    for (wchar_t* p = name; *p != L'\0'; ++p) {
        if (*p == L'.') dot = p;
        else if (*p == L' ' || *p == L'\\') dot = nullptr;
    }
    if (dot != nullptr) *dot = L'\0';
}

bool PathQuoteSpacesW(wchar_t* path) {
    const auto text = BufferText(path);
    if (!text || text->find(L' ') == std::wstring_view::npos) return false;
    return Store(path, L"\"" + std::wstring(*text) + L"\"");
}

bool PathIsDirectoryW(const wchar_t* path) {
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool PathFileExistsW(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace platform
