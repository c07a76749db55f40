// machine lnk: reads a shortcut file of the machine back and prints what it
// says, one "name: value" line each:
//   target: C:\Program Files (x86)\Quillon\Carpentix 7\Carpentix.exe
//   workdir: C:\Program Files (x86)\Quillon\Carpentix 7

#include <cstddef>
#include <cstdint>
#include <optional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/shell_link.h"
#include "platform/text.h"
#include "tools/machine/commands.h"

namespace machine_tool {

namespace {

constexpr const char* kUsage = "lnk WINPATH";
// Far more than any shortcut; a larger file is not read whole.
constexpr std::int64_t kLargestLink = 1 << 20;

// The file's bytes; nullopt with a reason when it cannot be read.
std::optional<std::vector<std::byte>> ReadWholeFile(const std::wstring& path, std::string& reason) {
    platform::UniqueHandle file(platform::CreateFileW(path.c_str(), platform::GENERIC_READ,
                                                      platform::FILE_SHARE_READ, platform::OPEN_EXISTING,
                                                      platform::FILE_ATTRIBUTE_NORMAL));
    std::int64_t size = 0;
    if (!file.valid() || !platform::GetFileSizeEx(file.get(), &size)) {
        reason = "error " + std::to_string(platform::GetLastError());
        return std::nullopt;
    }
    if (size > kLargestLink) {
        reason = "too large for a shortcut";
        return std::nullopt;
    }
    std::vector<std::byte> bytes(static_cast<std::size_t>(size));
    platform::DWORD read = 0;
    if (!bytes.empty() &&
        (!platform::ReadFile(file.get(), bytes.data(), static_cast<platform::DWORD>(bytes.size()), &read) ||
         read != bytes.size())) {
        reason = "error " + std::to_string(platform::GetLastError());
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

int RunLnk(Args args) {
    if (args.size() != 1 || args[0].empty()) return Usage(kUsage);
    const std::wstring path = platform::Utf8ToWide(args[0]);
    std::string reason;
    const auto bytes = ReadWholeFile(path, reason);
    if (!bytes) {
        std::cerr << "machine: lnk " << args[0] << ": cannot read the file: " << reason << "\n";
        return 1;
    }
    const auto link = platform::ReadShellLink(*bytes, &reason);
    if (!link) {
        std::cerr << "machine: lnk " << args[0] << ": not a shortcut: " << reason << "\n";
        return 1;
    }
    std::cout << "target: " << platform::WideToUtf8(link->target) << "\n"
              << "workdir: " << platform::WideToUtf8(link->workingDirectory) << "\n";
    return 0;
}

}  // namespace machine_tool
