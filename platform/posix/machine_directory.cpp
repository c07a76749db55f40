#include "platform/posix/machine_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace platform::posix {

namespace fs = std::filesystem;

namespace {

const char* Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// Who owns it and who may write to it, for the link itself and for what it
// names: a link another user owns could be turned to another directory.
void CheckOwnerAndMode(const fs::path& directory) {
    struct stat link {};
    if (::lstat(directory.c_str(), &link) != 0) {
        EndForUnusableMachine("cannot examine the machine directory " + Quoted(directory) + ": " +
                              std::strerror(errno));
    }
    struct stat target {};
    if (::stat(directory.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) {
        EndForUnusableMachine("the machine directory " + Quoted(directory) + " is not a directory");
    }
    const uid_t user = ::geteuid();
    for (const struct stat* examined : {&link, &target}) {
        if (examined->st_uid != user) {
            EndForUnusableMachine("the machine directory " + Quoted(directory) + " belongs to another user (uid " +
                                  std::to_string(examined->st_uid) + ")");
        }
    }
    if ((target.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(target.st_mode & 07777));
        EndForUnusableMachine("the machine directory " + Quoted(directory) + " can be written by others (mode " +
                              mode + ")");
    }
}

}  // namespace

void EndForUnusableMachine(const std::string& why) {
    std::fflush(nullptr);
    std::fprintf(stderr, "machine: %s\n", why.c_str());
    std::fflush(stderr);
    // At once: the program may be in the middle of anything, with the layer's
    // locks held; nothing it would do next can be trusted.
    std::_Exit(kMachineUnusableExitCode);
}

fs::path ChooseMachineDirectory() {
    if (const char* named = Environment("INSTALLER_MACHINE")) return fs::absolute(named);
    if (const char* data = Environment("XDG_DATA_HOME")) return fs::path(data) / "carpentix-machine";
    if (const char* home = Environment("HOME")) return fs::path(home) / ".local" / "share" / "carpentix-machine";
    EndForUnusableMachine(
        "no machine directory: set INSTALLER_MACHINE, XDG_DATA_HOME or HOME (a shared folder is never used)");
}

void SecureMachineDirectory(const fs::path& directory) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(directory, ec))) {
        if (directory.has_parent_path()) fs::create_directories(directory.parent_path(), ec);
        if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
            EndForUnusableMachine("cannot create the machine directory " + Quoted(directory) + ": " +
                                  std::strerror(errno));
        }
    }
    CheckOwnerAndMode(directory);
}

}  // namespace platform::posix
