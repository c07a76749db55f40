// Shell links: shortcut files in the Shell Link binary format that the
// Windows shell opens. The writer is used the way the shell's link object is
// (set the target and the working folder, then save to a file); the reader
// takes a file's bytes back apart and refuses malformed ones with a reason.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/types.h"

namespace platform {

inline constexpr DWORD SW_SHOWNORMAL = 1;

// What a link file says. The strings are empty where the file has none.
struct ShellLinkData {
    std::wstring target;  // the full path the link starts
    std::wstring workingDirectory;
    std::wstring arguments;
    std::wstring description;
    std::wstring relativePath;
    std::wstring iconLocation;
    DWORD targetAttributes = 0;  // the target's file attributes when saved
    DWORD showCommand = SW_SHOWNORMAL;

    bool operator==(const ShellLinkData&) const = default;
};

// The bytes of a link file: the header, the target as link information with a
// local base path (in Unicode too when it is not plain ASCII), the strings as
// Unicode string data, and the terminal block. nullopt when a string is too
// long for the format (65535 UTF-16 units).
std::optional<std::vector<std::byte>> WriteShellLink(const ShellLinkData& data);

// The link a file's bytes describe; nullopt, with the reason when asked, for
// bytes that are not a well-formed link. 8-bit strings are read in the
// system's ANSI code page.
std::optional<ShellLinkData> ReadShellLink(std::span<const std::byte> bytes, std::string* reason = nullptr);

// The shell's link object: collects what the link says and writes it.
class ShellLink {
public:
    // E_INVALIDARG for a null path or one of MAX_PATH characters or more.
    HRESULT SetPath(const wchar_t* target);
    HRESULT SetWorkingDirectory(const wchar_t* folder);
    HRESULT SetDescription(const wchar_t* text);

    // Writes the link file, replacing an existing one, through the layer's
    // own file calls. The error of the failed call as an HRESULT; a file
    // left half-written is deleted.
    HRESULT Save(const wchar_t* linkPath) const;

    const ShellLinkData& data() const { return data_; }

private:
    ShellLinkData data_;
};

}  // namespace platform
