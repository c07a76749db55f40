#include "package/parallel_verify.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "package/block_windows.h"
#include "package/bzip2_block_stream.h"

namespace package {

namespace {

// Decodes the blocks on up to `threads` threads (the calling one among
// them), each taking the next block not yet taken; all stop at the first
// failure.
class BlockPool {
public:
    BlockPool(std::span<const std::byte> package, const Bzip2Layout& layout) : package_(package), layout_(layout) {}

    bool Run(unsigned threads) {
        std::vector<std::thread> helpers;
        try {
            for (unsigned i = 1; i < threads; ++i) helpers.emplace_back([this] { Work(); });
        } catch (...) {
            // Fewer helpers than asked for: the blocks still all get decoded.
        }
        Work();
        for (std::thread& helper : helpers) helper.join();
        return !failed_.load();
    }

private:
    void Work() {
        try {
            BlockDecoder decoder;
            while (!failed_.load(std::memory_order_relaxed)) {
                const std::size_t index = next_.fetch_add(1);
                if (index >= layout_.blocks.size()) return;
                if (!decoder.Decodes(package_, layout_.level, layout_.blocks[index])) failed_.store(true);
            }
        } catch (...) {
            // Out of memory for a buffer: no answer from this pass.
            failed_.store(true);
        }
    }

    std::span<const std::byte> package_;
    const Bzip2Layout& layout_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> failed_{false};
};

}  // namespace

std::optional<bool> VerifyBlocksInParallel(CompressedBytes& package, unsigned threads) {
    if (threads <= 1) return std::nullopt;
    try {
        BlockWindows windows(package);
        while (const std::optional<BlockBatch> batch = windows.Next()) {
            BlockPool pool(batch->bytes, batch->layout);
            const auto count = static_cast<unsigned>(std::min<std::size_t>(threads, batch->layout.blocks.size()));
            if (!pool.Run(count)) return std::nullopt;
        }
        if (!windows.WholeStream()) return std::nullopt;
        return true;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<bool> VerifyBlocksInParallel(std::span<const std::byte> package, unsigned threads) {
    MemoryBytes bytes(package);
    return VerifyBlocksInParallel(bytes, threads);
}

}  // namespace package
