// Windows command lines: the system's own parser, and the command line the
// process was started with.

#include <memory>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/win32/windows_api.h"

#include <shellapi.h>

namespace platform {

namespace {

struct LocalMemory {
    void operator()(wchar_t** arguments) const { ::LocalFree(arguments); }
};

}  // namespace

// CommandLineToArgvW itself; like it, an empty line names the running
// program. Empty when the system cannot split (out of memory).
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine) {
    const std::wstring line(commandLine);  // the parser wants a terminated text
    int count = 0;
    const std::unique_ptr<wchar_t*, LocalMemory> arguments(::CommandLineToArgvW(line.c_str(), &count));
    if (!arguments || count < 0) return {};
    return std::vector<std::wstring>(arguments.get(), arguments.get() + count);
}

const wchar_t* GetCommandLineW() { return ::GetCommandLineW(); }

}  // namespace platform
