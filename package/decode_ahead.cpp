#include "package/decode_ahead.h"

#include <algorithm>
#include <exception>

#include "package/bzip2_block_stream.h"

namespace package {

DecodeAhead::DecodeAhead(std::span<const std::byte> stream, const Bzip2Layout& layout, unsigned threads,
                         DecodeWindow window)
    : stream_(stream), layout_(layout), window_(window), blocks_(layout.blocks.size()) {
    const auto count = static_cast<unsigned>(std::min<std::size_t>(threads, layout.blocks.size()));
    try {
        workers_.reserve(count);
    } catch (...) {
        return;  // no workers: the consumer decodes every block
    }
    for (unsigned i = 0; i < count; ++i) {
        {
            const std::lock_guard lock(mutex_);
            ++alive_;
        }
        try {
            workers_.emplace_back([this] { Work(); });
        } catch (...) {
            // Fewer workers than asked for: the consumer decodes what they do not.
            const std::lock_guard lock(mutex_);
            --alive_;
            break;
        }
    }
}

DecodeAhead::~DecodeAhead() { Stop(); }

void DecodeAhead::Stop() {
    halt_.store(true);
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    roomMade_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
}

const DecodeAhead::Block& DecodeAhead::Wait(std::size_t index) {
    std::unique_lock lock(mutex_);
    Block& block = blocks_.at(index);
    blockSettled_.wait(lock, [this, &block] { return block.state != State::pending || alive_ == 0; });
    if (block.state == State::pending) block.state = State::tooLarge;
    return block;
}

void DecodeAhead::Release(std::size_t index) {
    std::vector<std::byte> bytes;
    {
        const std::lock_guard lock(mutex_);
        Block& block = blocks_.at(index);
        bytes.swap(block.bytes);
        used_ -= std::min(used_, bytes.capacity());
    }
    roomMade_.notify_all();
}

void DecodeAhead::Work() {
    try {
        BlockDecoder decoder;
        std::size_t index = 0;
        while (Reserve(index)) Decode(index, decoder);
    } catch (...) {
        // Out of memory for a decoder: the other workers, or else the
        // consumer, decode the blocks.
    }
    {
        const std::lock_guard lock(mutex_);
        --alive_;
    }
    blockSettled_.notify_all();
}

// Takes the next block once the window has room for it; false when there is
// none left or the work stops.
bool DecodeAhead::Reserve(std::size_t& index) {
    std::unique_lock lock(mutex_);
    roomMade_.wait(lock, [this] {
        return stopping_ || next_ >= blocks_.size() || used_ == 0 ||
               used_ + window_.blockBytes <= window_.totalBytes;
    });
    if (stopping_ || next_ >= blocks_.size()) return false;
    index = next_++;
    used_ += window_.blockBytes;
    return true;
}

void DecodeAhead::Decode(std::size_t index, BlockDecoder& decoder) {
    State state = State::failed;
    std::vector<std::byte> bytes;
    try {
        bytes.reserve(window_.blockBytes);
        bool tooLarge = false;
        const PieceDecoding result =
            decoder.DecodeInPieces(stream_, layout_.level, layout_.blocks[index], [&](std::span<const std::byte> piece) {
                if (halt_.load(std::memory_order_relaxed)) return false;
                if (bytes.size() + piece.size() > window_.blockBytes) {
                    tooLarge = true;
                    return false;
                }
                bytes.insert(bytes.end(), piece.begin(), piece.end());
                return true;
            });
        if (result == PieceDecoding::complete) state = State::ready;
        // Stopped for size, or because everything stops: either way the
        // consumer decodes it itself if it still wants it.
        if (result == PieceDecoding::stopped || tooLarge) state = State::tooLarge;
    } catch (...) {
        // No memory for the output: the consumer tries it itself.
        state = State::tooLarge;
    }
    if (state != State::ready) std::vector<std::byte>().swap(bytes);
    Settle(index, state, std::move(bytes));
}

void DecodeAhead::Settle(std::size_t index, State state, std::vector<std::byte> bytes) {
    {
        const std::lock_guard lock(mutex_);
        used_ -= std::min(used_, window_.blockBytes);
        used_ += bytes.capacity();
        Block& block = blocks_[index];
        block.state = state;
        block.bytes = std::move(bytes);
    }
    blockSettled_.notify_all();
    roomMade_.notify_all();
}

}  // namespace package
