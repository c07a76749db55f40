// A machine of its own for a fuzz target that writes files: made in a fresh
// temporary folder at start and removed at exit.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/posix/machine.h"

namespace fuzzing {

inline std::filesystem::path& ThrowawayRoot() {
    static std::filesystem::path root;
    return root;
}

inline void RemoveThrowawayMachine() {
    std::error_code ec;
    // Z: is a link to the host's root: remove the link, never follow it.
    std::filesystem::remove(ThrowawayRoot() / "machine" / "drive_z", ec);
    std::filesystem::remove_all(ThrowawayRoot(), ec);
}

// Points the layer (and INSTALLER_MACHINE) at a new machine named after the
// target; aborts when no temporary folder can be made.
inline void UseThrowawayMachine(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("carpentix-" + name + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    ThrowawayRoot() = pattern;
    const std::filesystem::path machine = ThrowawayRoot() / "machine";
    ::setenv("INSTALLER_MACHINE", machine.c_str(), 1);
    platform::posix::UseMachine(machine);
    platform::posix::EnsureMachine();
    std::atexit(RemoveThrowawayMachine);
}

}  // namespace fuzzing
