// machine acl: prints the DACL of a file or folder in the security
// descriptor string format, e.g. "D:AI(A;OICIID;FA;;;BA)".

#include <iostream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/security.h"
#include "platform/text.h"
#include "tools/machine/commands.h"

namespace machine_tool {

int RunAcl(Args args) {
    if (args.size() != 1 || args[0].empty()) return Usage("acl WINPATH");
    const std::wstring path = platform::Utf8ToWide(args[0]);
    platform::DWORD needed = 0;
    platform::GetFileSecurityW(path.c_str(), platform::DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<platform::BYTE> descriptor(needed);
    if (needed == 0 || !platform::GetFileSecurityW(path.c_str(), platform::DACL_SECURITY_INFORMATION,
                                                   descriptor.data(), needed, &needed)) {
        const platform::DWORD error = platform::GetLastError();
        if (error == platform::ERROR_FILE_NOT_FOUND || error == platform::ERROR_PATH_NOT_FOUND) {
            std::cout << "File not found - " << args[0] << "\n";
        } else {
            std::cerr << "machine: acl " << args[0] << ": error " << error << "\n";
        }
        return 1;
    }
    std::cout << platform::WideToUtf8(platform::DaclToSddl(descriptor.data())) << "\n";
    return 0;
}

}  // namespace machine_tool
