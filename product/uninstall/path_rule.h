// Which paths of a log the uninstaller acts on. The installer writes only
// full paths ("C:\..." or "\\server\share\...") without "." or ".."
// elements. Any other path would be resolved against whatever folder the
// uninstaller happens to run in, or would lead away from the folder it
// names, and could hit what no installation put there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace uninstall {

// Why the uninstaller will not act on a path a log names as a file or a
// folder; nullopt when it will.
std::optional<std::wstring> RefusalOf(std::wstring_view path);

}  // namespace uninstall
