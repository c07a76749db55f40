// Building a package file from a manifest without holding it in memory: a
// first pass reads every source for its size and CRC-32, then the header is
// compressed, then each file's bytes go through the compressor in chunks.
#pragma once

#include <filesystem>
#include <string>

namespace pkgwriter {

// Writes the package of the manifest to output (through a temporary file
// beside it, so a failed build leaves no partial package). False with a
// message in *error when the manifest is malformed, a source cannot be read
// or changes between the passes, or the output cannot be written.
bool BuildPackageFile(const std::filesystem::path& manifest, const std::filesystem::path& output,
                      std::string* error = nullptr);

}  // namespace pkgwriter
