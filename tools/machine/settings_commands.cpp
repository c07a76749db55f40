// machine init, set, get and path. `init --reset-acls` gives the system
// folders of a machine made earlier the default access lists of a new one.

#include <iostream>

#include "platform/posix/hostpath.h"
#include "platform/posix/machine.h"
#include "platform/text.h"
#include "tools/machine/commands.h"

namespace machine_tool {

namespace posix = platform::posix;

int RunInit(Args args) {
    const bool reset = args.size() == 1 && args[0] == "--reset-acls";
    if (!args.empty() && !reset) return Usage("init [--reset-acls]");
    posix::EnsureMachine();
    if (reset) posix::ResetAccessLists();
    std::cout << posix::MachineDirectory().string() << "\n";
    return 0;
}

int RunSet(Args args) {
    if (args.size() != 2) return Usage("set NAME VALUE");
    std::string why;
    if (!posix::GetSetting(args[0])) {
        std::cerr << "machine: unknown setting " << args[0] << " (machine get lists them)\n";
        return 1;
    }
    if (!posix::SetSetting(args[0], args[1], &why)) {
        std::cerr << "machine: " << args[0] << ": " << why << "\n";
        return 1;
    }
    return 0;
}

int RunGet(Args args) {
    if (args.size() > 1) return Usage("get [NAME]");
    if (args.size() == 1) {
        const auto value = posix::GetSetting(args[0]);
        if (!value) {
            std::cerr << "machine: unknown setting " << args[0] << "\n";
            return 1;
        }
        std::cout << *value << "\n";
        return 0;
    }
    for (const auto& info : posix::KnownSettings()) {
        std::cout << info.name << " = " << posix::GetSetting(info.name).value_or("") << "\n";
    }
    return 0;
}

int RunPath(Args args) {
    if (args.size() != 1) return Usage("path WINPATH");
    const auto result = posix::ToHostPath(platform::Utf8ToWide(args[0]));
    if (result.error != 0) {
        std::cerr << "machine: " << args[0] << ": not a path on this machine (error " << result.error << ")\n";
        return 1;
    }
    std::cout << result.path.string() << "\n";
    return 0;
}

}  // namespace machine_tool
