// The extraction pass from start to end: the package stream through the
// decompression pipeline into the extractor.
#pragma once

#include <cstdint>
#include <istream>

#include "package/package_extractor.h"

namespace package {

// Decompresses the stream from its position into the extractor and returns
// the compressed bytes read. The first `delivered` decompressed bytes (a
// multiple of the 4096-byte chunk) are dropped: another pass handed them on
// already, and the chunks after them are cut where they always are.
// Damaged data raises bzip2_error, the extractor's failures pass through.
std::uint64_t ExtractSequentially(std::istream& package, PackageExtractor& extractor, std::uint64_t delivered = 0);

}  // namespace package
