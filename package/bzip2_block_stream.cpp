/*
 * Checks and decodes one bzip2 block taken out of a larger stream. WrapBlockAsStream puts the
 * block's bits behind a fresh "BZh" header with the level digit and closes them with the
 * end-of-stream magic and the block's own CRC as the stream CRC, giving a one-block stream libbz2
 * takes alone. Decodes throws the output away and only asks whether the stream ends exactly with
 * the input; DecodeInPieces hands the output to a receiver in 64 KiB pieces. The buffers belong to
 * the decoder and are reused from call to call.
 */
#include "package/bzip2_block_stream.h"

#include <bzlib.h>

#include <algorithm>
#include <limits>

namespace package {

namespace {

// Small enough to stay in the first-level cache: a larger buffer measured
// slower, and the output is thrown away anyway.
constexpr std::size_t kOutputSize = 4096;
// The output kept: larger pieces mean fewer hand-overs.
constexpr std::size_t kPieceSize = 64 * 1024;

// Ends a decompression however the caller leaves it (a receiver may raise).
class DecompressionState {
public:
    // ready_ holds only when the init succeeded, so the destructor ends only a state that was set
    // up.
    DecompressionState() {
        constexpr int kQuiet = 0;
        constexpr int kNormalMemory = 0;
        ready_ = BZ2_bzDecompressInit(&state_, kQuiet, kNormalMemory) == BZ_OK;
    }
    ~DecompressionState() {
        if (ready_) BZ2_bzDecompressEnd(&state_);
    }
    DecompressionState(const DecompressionState&) = delete;
    DecompressionState& operator=(const DecompressionState&) = delete;

    bool ready() const { return ready_; }
    bz_stream& operator*() { return state_; }

private:
    bz_stream state_{};
    bool ready_ = false;
};

// Appends bits most significant first after those already written.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::byte>& out) : out_(out) {}

    // Writes the low count bits of value, highest first; used_ counts the bits taken in the last
    // byte, and at 0 a zero byte is appended. From a byte boundary, Put(5, 3) appends 0x00, sets
    // it to 0xA0 and leaves used_ at 3.
    void Put(std::uint64_t value, unsigned count) {
        for (unsigned i = count; i-- > 0;) {
            if (used_ == 0) out_.push_back(std::byte{0});
            if (((value >> i) & 1u) != 0) out_.back() |= std::byte{static_cast<unsigned char>(0x80u >> used_)};
            used_ = (used_ + 1) % 8;
        }
    }

private:
    std::vector<std::byte>& out_;
    unsigned used_ = 0;
};

// Appends bits [start, start + count) of the source, the whole bytes first.
void CopyBits(std::span<const std::byte> source, std::uint64_t start, std::uint64_t count, std::vector<std::byte>& out,
              BitWriter& writer) {
    // Whole bytes go to out directly, past the writer, which works only while the writer sits on a
    // byte boundary, as it does right after the header. With start 13, first is 1 and shift 5:
    // each byte is the low 3 bits of source[1 + n] followed by the top 5 bits of source[2 + n].
    const std::size_t first = static_cast<std::size_t>(start / 8);
    const unsigned shift = static_cast<unsigned>(start % 8);
    const std::size_t whole = static_cast<std::size_t>(count / 8);
    out.reserve(out.size() + whole + 16);
    for (std::size_t n = 0; n < whole; ++n) {
        unsigned value = std::to_integer<unsigned>(source[first + n]) << shift;
        if (shift != 0) value |= std::to_integer<unsigned>(source[first + n + 1]) >> (8 - shift);
        out.push_back(static_cast<std::byte>(value & 0xFFu));
    }
    const unsigned rest = static_cast<unsigned>(count % 8);
    // The last count % 8 bits go through the writer; a failed ReadBits writes zeros in their
    // place.
    writer.Put(ReadBits(source, start + 8 * std::uint64_t{whole}, rest).value_or(0), rest);
}

}  // namespace

void WrapBlockAsStream(std::span<const std::byte> stream, char level, const Bzip2Block& block,
                       std::vector<std::byte>& out) {
    out.clear();
    for (const char c : {'B', 'Z', 'h', level}) out.push_back(static_cast<std::byte>(c));
    BitWriter writer(out);
    const std::uint64_t available = 8 * std::uint64_t{stream.size()};
    // The copy stops at the bits the span holds; a block starting at or past that point adds no
    // bits.
    const std::uint64_t end = std::min(block.endBit, available);
    if (block.startBit < end) CopyBits(stream, block.startBit, end - block.startBit, out, writer);
    // The magic and CRC follow the block's last bit at whatever bit offset it ends; unused bits of
    // the last byte stay zero.
    writer.Put(kEndOfStreamMagic, kMagicBits);
    writer.Put(block.crc, kCrcBits);
}

BlockDecoder::BlockDecoder() : output_(kOutputSize) {}

bool BlockDecoder::Decodes(std::span<const std::byte> stream, char level, const Bzip2Block& block) {
    WrapBlockAsStream(stream, level, block, piece_);
    return DecodesWhole(piece_);
}

bool BlockDecoder::DecodesWhole(std::span<const std::byte> piece) {
    // avail_in is unsigned, so a piece beyond its range is not tried.
    if (piece.size() > std::numeric_limits<unsigned>::max()) return false;
    bz_stream state{};
    constexpr int kQuiet = 0;
    constexpr int kNormalMemory = 0;
    if (BZ2_bzDecompressInit(&state, kQuiet, kNormalMemory) != BZ_OK) return false;
    // libbz2 only reads through next_in.
    state.next_in = const_cast<char*>(reinterpret_cast<const char*>(piece.data()));
    state.avail_in = static_cast<unsigned>(piece.size());
    int result = BZ_OK;
    do {
        state.next_out = output_.data();
        state.avail_out = static_cast<unsigned>(output_.size());
        result = BZ2_bzDecompress(&state);
        // Input used up while the output had room: the piece stops short.
    } while (result == BZ_OK && (state.avail_in != 0 || state.avail_out == 0));
    // Whole only when libbz2 reached the stream's end with every input byte used; bytes left after
    // the end count against it.
    const bool whole = result == BZ_STREAM_END && state.avail_in == 0;
    BZ2_bzDecompressEnd(&state);
    return whole;
}

PieceDecoding BlockDecoder::DecodeInPieces(std::span<const std::byte> stream, char level, const Bzip2Block& block,
                                           const PieceReceiver& receive) {
    WrapBlockAsStream(stream, level, block, piece_);
    if (piece_.size() > std::numeric_limits<unsigned>::max()) return PieceDecoding::failed;
    if (pieces_.size() != kPieceSize) pieces_.resize(kPieceSize);
    // Held by DecompressionState, the state is ended on every return and when the receiver raises.
    DecompressionState decompression;
    if (!decompression.ready()) return PieceDecoding::failed;
    bz_stream& state = *decompression;
    // libbz2 only reads through next_in.
    state.next_in = reinterpret_cast<char*>(piece_.data());
    state.avail_in = static_cast<unsigned>(piece_.size());
    int result = BZ_OK;
    do {
        state.next_out = pieces_.data();
        state.avail_out = static_cast<unsigned>(pieces_.size());
        result = BZ2_bzDecompress(&state);
        if (result != BZ_OK && result != BZ_STREAM_END) return PieceDecoding::failed;
        const std::size_t filled = pieces_.size() - state.avail_out;
        // Empty rounds are not handed out; a receiver answering false ends the decoding as
        // stopped, with the rest of the block left undecoded.
        if (filled != 0 && !receive(std::span<const std::byte>(reinterpret_cast<const std::byte*>(pieces_.data()), filled))) {
            return PieceDecoding::stopped;
        }
    } while (result == BZ_OK && (state.avail_in != 0 || state.avail_out == 0));
    // As in DecodesWhole, complete needs the stream's end and no input left over.
    return result == BZ_STREAM_END && state.avail_in == 0 ? PieceDecoding::complete : PieceDecoding::failed;
}

}  // namespace package
