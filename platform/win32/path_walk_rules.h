// What the path walk (path_walk.h) decides, apart from the system calls
// that feed it: which reparse points it refuses, which elements of a full
// path it opens one by one, and whether an opened element lies directly in
// the folder opened before it. No system header: the host build runs the
// tests of these rules too.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "platform/types.h"

namespace platform::win32::walk {

inline constexpr DWORD kReparsePointAttribute = 0x00000400;  // FILE_ATTRIBUTE_REPARSE_POINT
// The tag bit of the reparse points that stand for another name: junctions
// (mount points) and symbolic links.
inline constexpr DWORD kNameSurrogateTagBit = 0x20000000;

// An entry a change may neither pass through nor act on: a reparse point
// that names another place. Other reparse points (cloud placeholders,
// deduplicated files) hold their own contents and count as plain entries.
constexpr bool LeadsElsewhere(DWORD attributes, DWORD reparseTag) {
    return (attributes & kReparsePointAttribute) != 0 && (reparseTag & kNameSurrogateTagBit) != 0;
}

// A full path as the walk opens it: its root ("C:\", "\\server\share\",
// each also behind the "\\?\" prefix) and the names below it.
struct WalkElements {
    std::wstring root;
    std::vector<std::wstring> names;

    // The path of the root and the first `count` names.
    std::wstring upTo(std::size_t count) const {
        std::wstring path = root;
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) path += L'\\';
            path += names[i];
        }
        return path;
    }
};

namespace detail {

inline bool StartsWithIgnoreCase(std::wstring_view text, std::wstring_view start) {
    return text.size() >= start.size() && EqualsIgnoreCase(text.substr(0, start.size()), start);
}

// The text up to the next backslash, taken off the front of `rest`.
inline std::wstring_view TakeName(std::wstring_view& rest) {
    const std::size_t end = rest.find(L'\\');
    const std::wstring_view name = rest.substr(0, end);
    rest.remove_prefix(end == std::wstring_view::npos ? rest.size() : end + 1);
    return name;
}

}  // namespace detail

// The elements of a full path (as GetFullPathNameW makes it). nullopt for
// what has no drive or share to start from (device paths, "\\.\...") and
// for "." or ".." elements, which only the long-path form keeps and which
// could lead the walk back out of a folder it checked.
inline std::optional<WalkElements> SplitForWalk(std::wstring_view full) {
    std::wstring_view rest = full;
    std::wstring root;
    bool share = false;
    if (rest.starts_with(L"\\\\?\\")) {
        root = L"\\\\?\\";
        rest.remove_prefix(4);
        if (detail::StartsWithIgnoreCase(rest, L"UNC\\")) {
            root += rest.substr(0, 4);
            rest.remove_prefix(4);
            share = true;
        }
    } else if (rest.starts_with(L"\\\\")) {
        root = L"\\\\";
        rest.remove_prefix(2);
        share = true;
    }
    if (share) {
        const std::wstring_view server = detail::TakeName(rest);
        const std::wstring_view shareName = detail::TakeName(rest);
        if (server.empty() || server == L"." || server == L"?" || shareName.empty()) return std::nullopt;
        root.append(server).append(L"\\").append(shareName).append(L"\\");
    } else {
        const bool drive = rest.size() >= 3 && ((rest[0] | 0x20) >= L'a' && (rest[0] | 0x20) <= L'z') &&
                           rest[1] == L':' && rest[2] == L'\\';
        if (!drive) return std::nullopt;
        root.append(rest.substr(0, 3));
        rest.remove_prefix(3);
    }
    WalkElements elements{std::move(root), {}};
    while (!rest.empty()) {
        const std::wstring_view name = detail::TakeName(rest);
        if (name.empty()) continue;
        if (name == L"." || name == L"..") return std::nullopt;
        elements.names.emplace_back(name);
    }
    return elements;
}

// Whether `entry` lies directly in `folder`, both named as the system names
// an open file (its path from the volume's root: "\ProgramData\Quillon",
// "\" for the root itself). An element opened by a path through a folder
// that became a link meanwhile is named after the link's target instead.
inline bool NamedDirectlyIn(std::wstring_view folder, std::wstring_view entry) {
    while (!folder.empty() && folder.back() == L'\\') folder.remove_suffix(1);
    if (entry.size() < folder.size() + 2 || entry[folder.size()] != L'\\') return false;
    const std::wstring_view leaf = entry.substr(folder.size() + 1);
    return leaf.find(L'\\') == std::wstring_view::npos && EqualsIgnoreCase(entry.substr(0, folder.size()), folder);
}

}  // namespace platform::win32::walk
