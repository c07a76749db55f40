// The owners and access lists a fresh machine's system folders carry, as on
// a current Windows: who may change C:\, Program Files, Windows, ProgramData,
// the profiles, Public and Windows\Temp.
#pragma once

#include <filesystem>
#include <string>

namespace platform::posix::security {

// Creates the system folders below the drive folder of C: with their default
// owners and lists, parents first. With reset, folders that exist already get
// them again (a machine made before these lists); otherwise an existing
// folder keeps what it has. Only host calls: safe while the machine's
// settings are locked.
void ApplySystemFolderLists(const std::filesystem::path& driveC, const std::string& userName, bool reset);

}  // namespace platform::posix::security
