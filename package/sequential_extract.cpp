#include "package/sequential_extract.h"

#include "package/decompression.h"
#include "package/extractor_sink.h"

namespace package {

std::uint64_t ExtractSequentially(std::istream& package, PackageExtractor& extractor, std::uint64_t delivered) {
    Decompression decompression(package);
    decompression.CopyTo(ExtractorSink(extractor, delivered));
    return decompression.compressedRead();
}

}  // namespace package
