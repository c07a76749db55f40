// The package reader's own error category, "compress".
#pragma once

#include <system_error>

namespace package {

enum class compress_errc {
    invalid_checksum = 3,  // a written file's CRC-32 differs from the directory
    damaged_package = 4,   // the verification pass failed (raised by the caller)
    interrupted = 5,       // the callback answered abort
    bzip2_error = 6,       // the decompressor reports damaged compressed data
    unexpected_error = 7,  // the data do not match the directory, or any other failure
};

const std::error_category& compress_category();
std::error_code make_error_code(compress_errc code);

}  // namespace package

template <>
struct std::is_error_code_enum<package::compress_errc> : std::true_type {};
