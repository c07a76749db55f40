// Shortcut files of the machine, read whole and taken apart the one way the
// tool's commands share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/shell_link.h"

namespace machine_tool {

// Whether a Windows path names a shortcut by its extension (".lnk", any
// letter case), as the shell decides.
bool IsShortcutPath(std::wstring_view path);

// The shortcut stored at a Windows path. nullopt with the problem, worded to
// follow "machine: COMMAND WINPATH: ": "cannot read the file: error N" or
// "not a shortcut: REASON".
std::optional<platform::ShellLinkData> ReadShortcutFile(const std::wstring& path, std::string& problem);

}  // namespace machine_tool
