// The "compress" error category of the package reader.

#include "package/compress_error.h"

#include <string>

namespace package {

namespace {

class CompressCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "compress"; }

    std::string message(int code) const override {
        switch (static_cast<compress_errc>(code)) {
        case compress_errc::invalid_checksum: return "invalid checksum";
        case compress_errc::interrupted: return "interrupted";
        case compress_errc::bzip2_error: return "bzip2 error";
        case compress_errc::unexpected_error: return "unexpected error";
        // A damaged package has no message of its own.
        case compress_errc::damaged_package: break;
        }
        return "unknown error";
    }
};

}  // namespace

const std::error_category& compress_category() {
    static const CompressCategory category;
    return category;
}

std::error_code make_error_code(compress_errc code) { return {static_cast<int>(code), compress_category()}; }

}  // namespace package
