#include "tools/pkgtool/lib/package_header.h"

#include <system_error>
#include <utility>

namespace pkgwriter {

namespace {

void SetError(std::string* error, std::string message) {
    if (error != nullptr) *error = std::move(message);
}

}  // namespace

std::optional<PackageHeader> ParseHeader(std::span<const std::byte> header, std::string* error) {
    // The installer's own reader decides what a header is, so that the tool
    // lists exactly what an installation would take.
    if (header.size() < package::kMinimumDataOffset) {
        SetError(error, "the header is shorter than its fixed fields");
        return std::nullopt;
    }
    try {
        PackageHeader result;
        result.dataOffset = package::ReadDataOffset(header.first<package::kDataOffsetSize>());
        if (result.dataOffset != header.size()) {
            SetError(error, "dataOffset " + std::to_string(result.dataOffset) + " does not match the header's " +
                                std::to_string(header.size()) + " bytes");
            return std::nullopt;
        }
        result.entries = package::ParseDirectory(header);
        return result;
    } catch (const std::system_error&) {
        SetError(error, "the directory does not fit its dataOffset");
        return std::nullopt;
    }
}

}  // namespace pkgwriter
