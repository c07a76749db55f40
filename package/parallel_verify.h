// The fast way to prove a package intact: its bzip2 blocks decoded side by
// side on several threads. It only ever confirms; whenever it cannot (a piece
// that does not decode, a layout it does not expect, one thread), it gives no
// answer and the caller decodes the stream from start to end instead, which
// stays the one judge of a damaged package.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "package/compressed_bytes.h"

namespace package {

// true when the bytes are exactly one bzip2 stream of at least two blocks,
// each of which decodes, in order and without a gap, with the stored
// combined CRC and nothing after the stream; otherwise empty.
std::optional<bool> VerifyBlocksInParallel(CompressedBytes& package, unsigned threads);
std::optional<bool> VerifyBlocksInParallel(std::span<const std::byte> package, unsigned threads);

}  // namespace package
