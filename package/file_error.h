// A failed file-system call of the system layer during extraction, raised
// as an error that keeps the system's error code and the path concerned.
#pragma once

#include <string>
#include <system_error>

#include "platform/types.h"

namespace package {

class FileSystemError : public std::system_error {
public:
    FileSystemError(std::error_code code, const std::string& operation, std::wstring path)
        : std::system_error(code, operation), path_(std::move(path)) {}

    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
};

// Raises FileSystemError with the system error code in the system category;
// a failure that left no code behind becomes a plain stream failure.
[[noreturn]] void RaiseFileError(platform::DWORD error, const std::string& operation, const std::wstring& path);
// The same with the thread's last error.
[[noreturn]] void RaiseLastError(const std::string& operation, const std::wstring& path);

}  // namespace package
