// The package's CRC-32 for the writer: the reader's own computation, so
// that what is written is checked by the same arithmetic.

#include "package/crc32.h"
#include "tools/pkgtool/lib/package_writer.h"

namespace pkgwriter {

// crc is the CRC of the bytes before these (0 for none), so a file can be
// checksummed chunk by chunk.
std::uint32_t Crc32(std::span<const std::byte> bytes, std::uint32_t crc) {
    package::Crc32 sum(crc);
    sum.Update(bytes);
    return sum.Value();
}

}  // namespace pkgwriter
