// The machine: a directory that holds a complete, persistent Windows-like
// machine (drives, registry, settings, named objects). Every process that
// shares INSTALLER_MACHINE sees the same machine.
//
// Layout of the machine directory:
//   settings.conf         the settings below, one "name = value" per line
//   registry.sqlite       the registry
//   drive_c/, drive_d/    drives C:, D:, ... (a drive exists when its folder does)
//   shell-notifications.log
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::posix {

// The machine directory in use: INSTALLER_MACHINE when set, else
// $XDG_DATA_HOME/carpentix-machine (or ~/.local/share/carpentix-machine);
// see machine_directory.h for what makes one usable.
std::filesystem::path MachineDirectory();

// Creates the machine with its default layout and settings when it does not
// exist yet (the directory with mode 0700); an existing machine is left as it
// is. A directory another user owns, or others can write, ends the program. Called by every entry point
// of the layer that touches the machine, so a new machine appears on first use.
void EnsureMachine();

// Makes the layer use another machine directory from now on (tests); the
// directory is created with EnsureMachine on next use.
void UseMachine(const std::filesystem::path& directory);

struct SettingInfo {
    std::string name;
    std::string description;
};

// Every setting the machine knows, in documentation order.
const std::vector<SettingInfo>& KnownSettings();

// The value of a setting; the default when the settings file does not name
// it; nullopt for an unknown name.
std::optional<std::string> GetSetting(std::string_view name);

// Changes a setting in the settings file. False for an unknown name or a
// value the setting does not accept (message in *why).
bool SetSetting(std::string_view name, std::string_view value, std::string* why = nullptr);

// Whether the machine's folders carry the default access lists of a current
// Windows (a machine made before them keeps its own until reset).
bool HasAccessModel();
// Writes the default owners and access lists on the machine's system folders
// and the folders its settings name, existing ones included.
void ResetAccessLists();

// Boolean and numeric readings of settings ("yes"/"no", decimal or 0x hex).
bool SettingIsYes(std::string_view name);
std::optional<unsigned long> SettingNumber(std::string_view name);

// The default value a setting takes on a new machine.
std::string DefaultSetting(std::string_view name);

}  // namespace platform::posix
