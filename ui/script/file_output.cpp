/*
 * Collects output in a 4096-byte array and writes it to the owned handle when the array is full,
 * on flush and when the stream is destroyed.
 */
#include "ui/script/file_output.h"

#include "platform/file.h"

namespace ui::script {

FileOutput::Buffer::Buffer(platform::UniqueHandle file) : file_(std::move(file)) {
    setp(bytes_.data(), bytes_.data() + bytes_.size());
}

bool FileOutput::Buffer::WriteOut() {
    const char* next = pbase();
    while (next < pptr()) {
        platform::DWORD written = 0;
        // A write that reports zero bytes counts as failure; otherwise the loop would never
        // advance.
        if (!platform::WriteFile(file_.get(), next, static_cast<platform::DWORD>(pptr() - next), &written) ||
            written == 0) {
            return false;
        }
        next += written;
    }
    setp(bytes_.data(), bytes_.data() + bytes_.size());
    return true;
}

FileOutput::Buffer::int_type FileOutput::Buffer::overflow(int_type c) {
    if (!WriteOut()) return traits_type::eof();
    // An end-of-file argument means only a flush; otherwise the character that did not fit goes
    // first into the emptied array.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int FileOutput::Buffer::sync() { return WriteOut() ? 0 : -1; }

FileOutput::FileOutput(platform::UniqueHandle file) : std::ostream(nullptr), buffer_(std::move(file)) {
    rdbuf(&buffer_);
}

FileOutput::~FileOutput() { buffer_.pubsync(); }

}  // namespace ui::script
