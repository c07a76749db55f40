// One bzip2 stream written piece by piece: the compressed bytes go to a sink
// as they come, so a package of any size is compressed in small memory.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace pkgwriter {

class Bzip2Compressor {
public:
    // Receives compressed bytes; false stops the compression with an error.
    using Sink = std::function<bool(std::span<const std::byte>)>;

    // Block size 9 (900 k) and the default work factor: the same input
    // always gives the same bytes.
    explicit Bzip2Compressor(Sink sink);
    Bzip2Compressor(const Bzip2Compressor&) = delete;
    Bzip2Compressor& operator=(const Bzip2Compressor&) = delete;
    ~Bzip2Compressor();

    // False after any failure (message in error()); later calls then fail too.
    bool Write(std::span<const std::byte> bytes);
    // Ends the stream; nothing may be written after it.
    bool Finish();

    const std::string& error() const { return error_; }

private:
    bool Run(int action);
    bool Fail(std::string message);

    struct State;
    std::unique_ptr<State> state_;
    Sink sink_;
    std::string error_;
    bool finished_ = false;
};

}  // namespace pkgwriter
