// machine: create, seed and inspect the machine named by INSTALLER_MACHINE
// (or the default machine) from the shell, and start its programs.

#include <iostream>
#include <string>
#include <vector>

#include "tools/machine/commands.h"

namespace machine_tool {

int Usage(const char* line) {
    std::cerr << "usage: machine " << line << "\n";
    return 2;
}

}  // namespace machine_tool

namespace {

constexpr const char* kUsage =
    "usage: machine init [--reset-acls] | set NAME VALUE | get [NAME] | path WINPATH |\n"
    "       reg query|add|delete KEY ... | attrib [+R|-R] WINPATH | acl WINPATH |\n"
    "       access [--user[=NAME]|--admin|--writable-by-user[=NAME]] WINPATH |\n"
    "       as-user [--user=NAME] COMMAND ARG... |\n"
    "       lnk WINPATH | ulog WINPATH | run [--user[=NAME]] WINPATH [ARG...]\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace machine_tool;
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string command = argv[1];
    const std::vector<std::string> rest(argv + 2, argv + argc);
    if (command == "init") return RunInit(rest);
    if (command == "set") return RunSet(rest);
    if (command == "get") return RunGet(rest);
    if (command == "path") return RunPath(rest);
    if (command == "reg") return RunReg(rest);
    if (command == "attrib") return RunAttrib(rest);
    if (command == "acl") return RunAcl(rest);
    if (command == "lnk") return RunLnk(rest);
    if (command == "ulog") return RunUlog(rest);
    if (command == "run") return RunRun(rest);
    if (command == "access") return RunAccess(rest);
    if (command == "as-user") return RunAsUser(rest);
    std::cerr << kUsage;
    return 2;
}
