// machine lnk: reads a shortcut file of the machine back and prints what it
// says, one "name: value" line each:
//   target: C:\Program Files (x86)\Quillon\Carpentix 7\Carpentix.exe
//   workdir: C:\Program Files (x86)\Quillon\Carpentix 7

#include <iostream>
#include <string>

#include "platform/text.h"
#include "tools/machine/commands.h"
#include "tools/machine/shortcut_file.h"

namespace machine_tool {

namespace {

constexpr const char* kUsage = "lnk WINPATH";

}  // namespace

int RunLnk(Args args) {
    if (args.size() != 1 || args[0].empty()) return Usage(kUsage);
    std::string problem;
    const auto link = ReadShortcutFile(platform::Utf8ToWide(args[0]), problem);
    if (!link) {
        std::cerr << "machine: lnk " << args[0] << ": " << problem << "\n";
        return 1;
    }
    std::cout << "target: " << platform::WideToUtf8(link->target) << "\n"
              << "workdir: " << platform::WideToUtf8(link->workingDirectory) << "\n";
    return 0;
}

}  // namespace machine_tool
