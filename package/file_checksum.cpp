#include "package/file_checksum.h"

#include <array>
#include <optional>
#include <thread>

#include "package/crc32.h"
#include "package/file_error.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/handle.h"

namespace package {

namespace {

constexpr std::size_t kBlockSize = 4096;
constexpr int kMaxRetries = 3;
constexpr std::chrono::milliseconds kRetryDelay{1000};

// One attempt: the checksum, or nullopt with the system's error in *error.
std::optional<std::uint32_t> TryChecksum(const std::wstring& path, platform::DWORD* error) {
    platform::UniqueHandle file(platform::CreateFileW(path.c_str(), platform::GENERIC_READ,
                                                      platform::FILE_SHARE_READ | platform::FILE_SHARE_WRITE,
                                                      platform::OPEN_EXISTING, platform::FILE_ATTRIBUTE_NORMAL));
    if (!file) {
        *error = platform::GetLastError();
        return std::nullopt;
    }
    Crc32 crc;
    std::array<std::byte, kBlockSize> block{};
    while (true) {
        platform::DWORD read = 0;
        if (!platform::ReadFile(file.get(), block.data(), static_cast<platform::DWORD>(block.size()), &read)) {
            *error = platform::GetLastError();
            return std::nullopt;
        }
        if (read == 0) return crc.Value();
        crc.Update(std::span<const std::byte>(block.data(), read));
    }
}

}  // namespace

void SleepWait(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

std::uint32_t ChecksumOfFile(const std::wstring& path, const RetryWait& wait) {
    for (int retries = 0;; ++retries) {
        platform::DWORD error = platform::ERROR_SUCCESS;
        if (const auto crc = TryChecksum(path, &error)) return *crc;
        if (error != platform::ERROR_SHARING_VIOLATION || retries == kMaxRetries) {
            RaiseFileError(error, "checksum", path);
        }
        if (wait) wait(kRetryDelay);
    }
}

}  // namespace package
