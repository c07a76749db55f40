#include <unistd.h>

#include <filesystem>

#include "platform/error.h"
#include "platform/path.h"
#include "platform/posix/host_error.h"
#include "platform/posix/hostpath.h"

namespace platform {

// A process started outside every drive folder works in C:\.
std::wstring GetCurrentDirectory() {
    std::error_code ec;
    const auto here = std::filesystem::current_path(ec);
    if (!ec) {
        if (auto windows = posix::ToWindowsPath(here)) return *windows;
    }
    return L"C:\\";
}

bool SetCurrentDirectoryW(const wchar_t* path) {
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const auto host = posix::ToHostPath(path);
    if (host.error != 0) {
        SetLastError(host.error);
        return false;
    }
    if (::chdir(host.path.c_str()) != 0) return posix::FailFromErrno();
    SetLastError(ERROR_SUCCESS);
    return true;
}

}  // namespace platform
