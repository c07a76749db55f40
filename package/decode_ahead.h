// Worker threads that decode the blocks of one stream ahead of the thread
// that consumes them, into buffers held for it in block order. The decoded
// bytes waiting are bounded in bytes, so memory does not grow with the
// package: a worker starts a block only when the window has room for the
// most a block may take, and gives up a block whose output grows past that
// cap, which the consumer then decodes itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "package/bzip2_blocks.h"

namespace package {

struct DecodeWindow {
    std::size_t totalBytes = 16u << 20;  // decoded bytes waiting or being decoded, in all
    std::size_t blockBytes = 4u << 20;   // the most one block may take while decoded ahead
};

class DecodeAhead {
public:
    enum class State {
        pending,   // not decoded yet
        ready,     // decoded completely: bytes holds its output
        tooLarge,  // more output than the cap: the consumer decodes it
        failed,    // does not decode
    };

    struct Block {
        State state = State::pending;
        std::vector<std::byte> bytes;
    };

    // Starts up to `threads` workers over the layout's blocks of stream.
    DecodeAhead(std::span<const std::byte> stream, const Bzip2Layout& layout, unsigned threads, DecodeWindow window);
    // Stops the workers and waits for them.
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // Waits until the block is no longer pending. Without any worker (none
    // could be started) every block is tooLarge: the consumer decodes it.
    const Block& Wait(std::size_t index);

    // The consumer is done with the block: its bytes leave the window.
    void Release(std::size_t index);

private:
    void Work();
    bool Reserve(std::size_t& index);
    void Decode(std::size_t index, class BlockDecoder& decoder);
    void Settle(std::size_t index, State state, std::vector<std::byte> bytes);
    void Stop();

    std::span<const std::byte> stream_;
    const Bzip2Layout& layout_;
    DecodeWindow window_;
    std::vector<Block> blocks_;

    std::mutex mutex_;
    std::condition_variable roomMade_;
    std::condition_variable blockSettled_;
    std::size_t used_ = 0;  // window bytes reserved or held
    std::size_t next_ = 0;  // the next block no worker has taken
    bool stopping_ = false;
    std::atomic<bool> halt_{false};  // read while decoding, to stop promptly
    unsigned alive_ = 0;             // workers still running
    std::vector<std::thread> workers_;
};

}  // namespace package
