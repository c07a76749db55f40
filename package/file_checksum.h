// The CRC-32 of a file as read back from disk after it was written.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace package {

// Waits before another attempt; tests pass one that only records.
using RetryWait = std::function<void(std::chrono::milliseconds)>;

// Sleeps for the time given.
void SleepWait(std::chrono::milliseconds duration);

// Reads the file in blocks of 4096 bytes. A file in use by another process
// (a scanner looking at the new file) is tried again after a second, at most
// three times; any other failure, or the last one, raises FileSystemError.
std::uint32_t ChecksumOfFile(const std::wstring& path, const RetryWait& wait = SleepWait);

}  // namespace package
