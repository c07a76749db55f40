// Windows paths: splitting into elements, joining, and the shell's path
// helpers with their fixed 260-character buffers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform {

// A path split as the system splits it: "C:\a\\b/c" gives root name "C:",
// a root separator, and the names a, b, c ("\" and "/" alike, repeated
// separators as one). A UNC path "\\server\share\x" has the root name
// "\\server\share".
struct PathElements {
    std::wstring rootName;
    bool rootSeparator = false;
    std::vector<std::wstring> names;

    bool operator==(const PathElements&) const = default;
};

PathElements SplitPath(std::wstring_view path);
// Back to text with single backslashes.
std::wstring JoinElements(const PathElements& elements);

// a + "\" + b with exactly one backslash between them; either may be empty.
std::wstring JoinPath(std::wstring_view a, std::wstring_view b);

bool IsSeparator(wchar_t c);
// Whether a character may stand in a path: no control character, none of
// " < > |, and no wildcard.
bool IsPathCharacter(wchar_t c);
bool IsAbsolutePath(std::wstring_view path);
// Whether an element of path ("\" and "/" alike, a root name's parts
// included) is made only of dots and blanks: "." and ".." step out of where
// the path leads, and Windows drops a name's trailing dots and blanks, so
// "..." or ".. " names no real folder either.
bool HasDotElement(std::wstring_view path);
// Whether path lies in folder or is folder itself, element by element and
// ignoring letter case; false unless both are full paths.
bool IsWithinFolder(std::wstring_view path, std::wstring_view folder);

// The full path of a path relative to the current folder, with "." and ".."
// resolved lexically and separators made single backslashes.
std::wstring GetFullPath(std::wstring_view path);

// The current folder of the process as a Windows path.
std::wstring GetCurrentDirectory();
bool SetCurrentDirectoryW(const wchar_t* path);

// The shell path helpers. Buffers hold MAX_PATH characters.
bool PathAppendW(wchar_t* path, const wchar_t* more);
bool PathRemoveFileSpecW(wchar_t* path);
const wchar_t* PathFindFileNameW(const wchar_t* path);
wchar_t* PathFindFileNameW(wchar_t* path);
void PathRemoveExtensionW(wchar_t* path);
bool PathQuoteSpacesW(wchar_t* path);
bool PathIsDirectoryW(const wchar_t* path);
bool PathFileExistsW(const wchar_t* path);

}  // namespace platform
