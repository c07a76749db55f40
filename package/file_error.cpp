#include "package/file_error.h"

#include <ios>

#include "platform/error.h"

namespace package {

void RaiseFileError(platform::DWORD error, const std::string& operation, const std::wstring& path) {
    const std::error_code code = error != platform::ERROR_SUCCESS
                                     ? std::error_code(static_cast<int>(error), std::system_category())
                                     : make_error_code(std::io_errc::stream);
    throw FileSystemError(code, operation, path);
}

void RaiseLastError(const std::string& operation, const std::wstring& path) {
    RaiseFileError(platform::GetLastError(), operation, path);
}

}  // namespace package
