// The extraction pass with the package's blocks decoded
// ahead on worker threads while the calling thread feeds the extractor. The
// extractor sees exactly what the sequential pass would give it: the same
// chunks, so the same notifications, and on damaged data the same error
// after the same bytes, because any block that does not decode sends the
// rest of the work back to the sequential pass.
#pragma once

#include <cstdint>
#include <istream>
#include <span>

#include "package/compressed_bytes.h"
#include "package/decode_ahead.h"
#include "package/package_extractor.h"

namespace package {

// Extracts the package, which `package` reads from its position and `bytes`
// hands out from the same place, into the extractor and returns the
// compressed count the sequential pass would report. Decodes block-parallel
// when threads > 1 and the bytes are one stream of several blocks ending
// with the package; otherwise, and after any block that does not decode,
// reads `package` sequentially from that position. Only the calling thread
// calls the extractor; no worker outlives the call.
std::uint64_t ExtractInParallel(CompressedBytes& bytes, std::istream& package, unsigned threads,
                                PackageExtractor& extractor, DecodeWindow window = {});

}  // namespace package
