#include "tools/pkgtool/lib/bzip2_compressor.h"

#include <bzlib.h>

#include <array>
#include <limits>

namespace pkgwriter {

namespace {

constexpr int kBlockSize = 9;
constexpr int kQuiet = 0;
constexpr int kDefaultWorkFactor = 0;
constexpr std::size_t kOutputChunk = 64 * 1024;

}  // namespace

struct Bzip2Compressor::State {
    bz_stream stream{};
    bool initialised = false;
    std::array<char, kOutputChunk> output{};
};

Bzip2Compressor::Bzip2Compressor(Sink sink) : state_(std::make_unique<State>()), sink_(std::move(sink)) {
    const int rc = BZ2_bzCompressInit(&state_->stream, kBlockSize, kQuiet, kDefaultWorkFactor);
    if (rc == BZ_OK) {
        state_->initialised = true;
    } else {
        Fail("bzip2 initialisation failed (" + std::to_string(rc) + ")");
    }
}

Bzip2Compressor::~Bzip2Compressor() {
    if (state_->initialised) BZ2_bzCompressEnd(&state_->stream);
}

bool Bzip2Compressor::Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
}

bool Bzip2Compressor::Write(std::span<const std::byte> bytes) {
    if (!error_.empty()) return false;
    if (finished_) return Fail("bzip2 stream already finished");
    // avail_in is 32 bits wide: feed larger spans in slices.
    constexpr std::size_t kMaxSlice = std::numeric_limits<unsigned>::max() / 2;
    while (!bytes.empty()) {
        const std::size_t slice = bytes.size() < kMaxSlice ? bytes.size() : kMaxSlice;
        // The library's input pointer is not const, but it only reads.
        state_->stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        state_->stream.avail_in = static_cast<unsigned>(slice);
        if (!Run(BZ_RUN)) return false;
        bytes = bytes.subspan(slice);
    }
    return true;
}

bool Bzip2Compressor::Finish() {
    if (!error_.empty()) return false;
    if (finished_) return true;
    state_->stream.next_in = nullptr;
    state_->stream.avail_in = 0;
    if (!Run(BZ_FINISH)) return false;
    finished_ = true;
    return true;
}

// Drives the compressor until it has taken all input (BZ_RUN) or written the
// stream's end (BZ_FINISH), handing every full or final output buffer on.
bool Bzip2Compressor::Run(int action) {
    bz_stream& s = state_->stream;
    for (;;) {
        s.next_out = state_->output.data();
        s.avail_out = static_cast<unsigned>(state_->output.size());
        const int rc = BZ2_bzCompress(&s, action);
        const bool ok = action == BZ_RUN ? rc == BZ_RUN_OK : (rc == BZ_FINISH_OK || rc == BZ_STREAM_END);
        if (!ok) return Fail("bzip2 compression failed (" + std::to_string(rc) + ")");
        const std::size_t produced = state_->output.size() - s.avail_out;
        if (produced > 0 &&
            !sink_(std::span<const std::byte>(reinterpret_cast<const std::byte*>(state_->output.data()), produced))) {
            return Fail("writing the compressed bytes failed");
        }
        if (action == BZ_RUN && s.avail_in == 0) return true;
        if (action == BZ_FINISH && rc == BZ_STREAM_END) return true;
    }
}

}  // namespace pkgwriter
