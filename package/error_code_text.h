// How an extraction error's code is shown to a person: the category decides
// the form, so that a code can be told apart from any other at a glance.
#pragma once

#include <string>
#include <system_error>

namespace package {

// "1:%08X" for a system error code, "2:%08X" for a C library error number,
// the number in decimal for the package's own errors (3 to 7), and "7" for
// any other category.
std::wstring ErrorCodeText(const std::error_code& code);

}  // namespace package
