#include "tools/machine/shortcut_file.h"

#include <cstddef>
#include <cstdint>
#include <cwctype>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/handle.h"

namespace machine_tool {

namespace {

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

bool IsShortcutPath(std::wstring_view path) {
    constexpr std::wstring_view kExtension = L".lnk";
    if (path.size() < kExtension.size()) return false;
    const std::wstring_view tail = path.substr(path.size() - kExtension.size());
    for (std::size_t i = 0; i < kExtension.size(); ++i) {
        if (std::towlower(static_cast<std::wint_t>(tail[i])) != static_cast<std::wint_t>(kExtension[i])) return false;
    }
    return true;
}

std::optional<platform::ShellLinkData> ReadShortcutFile(const std::wstring& path, std::string& problem) {
    std::string reason;
    const auto bytes = ReadWholeFile(path, reason);
    if (!bytes) {
        problem = "cannot read the file: " + reason;
        return std::nullopt;
    }
    auto link = platform::ReadShellLink(*bytes, &reason);
    if (!link) {
        problem = "not a shortcut: " + reason;
        return std::nullopt;
    }
    return link;
}

}  // namespace machine_tool
