// An output stream over a file the system layer opened for writing, so that
// a file the run made through the layer (a transcript created new, say) is
// written through the same handle. Flushing writes through to the file.
#pragma once

#include <array>
#include <ostream>
#include <streambuf>

#include "platform/handle.h"

namespace ui::script {

class FileOutput : public std::ostream {
public:
    // Takes the handle over; it is closed with the stream.
    explicit FileOutput(platform::UniqueHandle file);
    ~FileOutput() override;
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(platform::UniqueHandle file);

    protected:
        int_type overflow(int_type c) override;
        int sync() override;

    private:
        // Writes what the buffer holds; false when the file refused it.
        bool WriteOut();

        platform::UniqueHandle file_;
        std::array<char, 4096> bytes_{};
    };

    Buffer buffer_;
};

}  // namespace ui::script
