// What the uninstaller is asked to do beyond removing the installation:
// its command line.
#pragma once

#include <string>
#include <vector>

namespace uninstall {

struct Options {
    bool verbose = false;         // "/Verbose": say each step on standard output
    bool removeUserData = false;  // "/RemoveUserData": the user data files go too
};

// The options among the arguments (the program's name first), in any letter
// case; other arguments are ignored.
Options ParseOptions(const std::vector<std::wstring>& arguments);

}  // namespace uninstall
