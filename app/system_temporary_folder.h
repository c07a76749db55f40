// The system's temporary folder, "<Windows>\Temp\", where the elevated run
// keeps what it must trust later (its work folder, its backups). Standard
// users may add names of their own there, but neither list the folder nor
// rename or delete what others made; the user's own temporary folder lets
// its owner rename anything in it, so nothing the elevated run relies on may
// live there.
#pragma once

#include <optional>
#include <string>

namespace app {

// With a trailing backslash; nullopt with the last error set when the
// Windows folder cannot be named.
std::optional<std::wstring> SystemTemporaryFolder();

}  // namespace app
