// Every failure of an extraction, whatever raised it, becomes one error code
// and one path, reported once.
#pragma once

#include <optional>
#include <string>
#include <system_error>

namespace package {

struct ErrorReport {
    std::error_code code;
    std::wstring path;
};

// Call inside a catch handler. The path is the started entry's target when
// there is one, else the path a file-system error carries, else empty.
ErrorReport ReportCurrentException(const std::optional<std::wstring>& startedPath);

}  // namespace package
