#include "platform/path.h"

#include "platform/text.h"

namespace platform {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

namespace {

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// Splits the text after the root into names, skipping empty ones.
void AppendNames(std::wstring_view rest, std::vector<std::wstring>& names) {
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && IsSeparator(rest[i])) ++i;
        const std::size_t start = i;
        while (i < rest.size() && !IsSeparator(rest[i])) ++i;
        if (i > start) names.emplace_back(rest.substr(start, i - start));
    }
}

bool EqualsDrive(std::wstring_view a, std::wstring_view b) {
    return a.size() == 2 && b.size() == 2 && (a[0] | 0x20) == (b[0] | 0x20);
}

}  // namespace

PathElements SplitPath(std::wstring_view path) {
    PathElements result;
    // The long-path prefix changes nothing about the elements.
    if (path.size() >= 4 && path.substr(0, 4) == L"\\\\?\\") path.remove_prefix(4);

    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        std::vector<std::wstring> parts;
        AppendNames(path, parts);
        result.rootName = L"\\\\";
        if (!parts.empty()) result.rootName += parts[0];
        if (parts.size() > 1) result.rootName += L"\\" + parts[1];
        result.rootSeparator = true;
        for (std::size_t i = 2; i < parts.size(); ++i) result.names.push_back(parts[i]);
        return result;
    }
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':') {
        result.rootName = std::wstring(path.substr(0, 2));
        path.remove_prefix(2);
    }
    result.rootSeparator = !path.empty() && IsSeparator(path[0]);
    AppendNames(path, result.names);
    return result;
}

std::wstring JoinElements(const PathElements& elements) {
    std::wstring out = elements.rootName;
    if (elements.rootSeparator) out += L'\\';
    for (std::size_t i = 0; i < elements.names.size(); ++i) {
        if (i > 0) out += L'\\';
        out += elements.names[i];
    }
    return out;
}

std::wstring JoinPath(std::wstring_view a, std::wstring_view b) {
    while (!b.empty() && IsSeparator(b.front())) b.remove_prefix(1);
    std::wstring out(a);
    while (!out.empty() && IsSeparator(out.back())) out.pop_back();
    if (out.empty() && !a.empty()) out = L"\\";  // a was only separators
    if (!b.empty()) {
        if (!out.empty() && out.back() != L'\\') out += L'\\';
        out += b;
    } else if (!a.empty() && IsSeparator(a.back()) && out.back() != L'\\') {
        out += L'\\';
    }
    return out;
}

bool IsPathCharacter(wchar_t c) {
    if (c < 0x20) return false;
    switch (c) {
    case L'"':
    case L'<':
    case L'>':
    case L'|':
    case L'*':
    case L'?':
        return false;
    default:
        return true;
    }
}

bool IsAbsolutePath(std::wstring_view path) {
    const PathElements e = SplitPath(path);
    return !e.rootName.empty() && e.rootSeparator;
}

std::wstring GetFullPath(std::wstring_view path) {
    PathElements e = SplitPath(path);
    if (e.rootName.empty() || !e.rootSeparator) {
        const PathElements current = SplitPath(GetCurrentDirectory());
        PathElements base = current;
        if (!e.rootName.empty()) {
            // "D:x" is relative to the current folder only on the same drive.
            if (!EqualsDrive(e.rootName, current.rootName)) base = PathElements{e.rootName, true, {}};
        }
        if (e.rootSeparator) base.names.clear();
        base.names.insert(base.names.end(), e.names.begin(), e.names.end());
        e = base;
    }
    PathElements out{e.rootName, true, {}};
    for (const auto& name : e.names) {
        if (name == L".") continue;
        if (name == L"..") {
            if (!out.names.empty()) out.names.pop_back();
            continue;
        }
        out.names.push_back(name);
    }
    return JoinElements(out);
}

bool HasDotElement(std::wstring_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        const std::wstring_view element = path.substr(start, end - start);
        if (!element.empty() && element.find_first_not_of(L". ") == std::wstring_view::npos) return true;
        start = end + 1;
    }
    return false;
}

bool IsWithinFolder(std::wstring_view path, std::wstring_view folder) {
    if (!IsAbsolutePath(path) || !IsAbsolutePath(folder)) return false;
    const PathElements inner = SplitPath(path);
    const PathElements outer = SplitPath(folder);
    if (!EqualsIgnoreCase(inner.rootName, outer.rootName) || inner.names.size() < outer.names.size()) return false;
    for (std::size_t i = 0; i < outer.names.size(); ++i) {
        if (!EqualsIgnoreCase(inner.names[i], outer.names[i])) return false;
    }
    return true;
}

}  // namespace platform
