// Reading a package's header without decompressing its file data: only as
// much of the bzip2 stream is decompressed as the directory needs.
#pragma once

#include <istream>
#include <optional>
#include <string>

#include "tools/pkgtool/lib/package_header.h"

namespace pkgwriter {

// nullopt (message in *error) when the stream is not bzip2, ends inside the
// header, or the header is malformed.
std::optional<PackageHeader> ReadPackageHeader(std::istream& compressed, std::string* error = nullptr);

}  // namespace pkgwriter
