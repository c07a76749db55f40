// Where the machine lives, and the rule that keeps it ours: the elevated
// installer trusts everything in the machine directory, so nobody but the
// user who runs it may own or change that directory.
#pragma once

#include <filesystem>
#include <string>

namespace platform::posix {

// What a program ends with when it has no machine it can safely use.
inline constexpr int kMachineUnusableExitCode = 125;

// INSTALLER_MACHINE when set, else $XDG_DATA_HOME/carpentix-machine, else
// $HOME/.local/share/carpentix-machine. Never a shared folder such as the
// temporary one: without any of the three the program ends with
// kMachineUnusableExitCode and says why.
std::filesystem::path ChooseMachineDirectory();

// Creates the directory (mode 0700, its missing parents as usual) when it
// does not exist, then checks that it is a directory owned by the user who
// runs the program that no one else can write to. Otherwise the program ends
// with kMachineUnusableExitCode and says why.
void SecureMachineDirectory(const std::filesystem::path& directory);

// Writes "machine: <why>" on standard error and ends the program at once.
[[noreturn]] void EndForUnusableMachine(const std::string& why);

}  // namespace platform::posix
