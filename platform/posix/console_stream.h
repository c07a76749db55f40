// The process's standard streams as console handles. One object per stream
// lives for the whole process: the handle belongs to the process, so
// CloseHandle on it (which deletes the object) must leave it working.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>
#include <string>

#include "platform/handle.h"
#include "platform/posix/sync_objects.h"
#include "platform/types.h"

namespace platform::posix {

enum class StreamKind { Input, Output };

// What has been read from the input stream but not yet handed out: the
// bytes of a character still incomplete, and characters a smaller read left.
class ConsoleInput {
public:
    explicit ConsoleInput(int fd) : fd_(fd) {}

    // Reads up to count characters (see ReadConsoleW); false with the last
    // error set.
    bool Read(wchar_t* buffer, DWORD count, DWORD* read, bool lineMode);
    // Characters wait in the buffer: a read returns at once.
    bool HasPending() const { return pending_.load() > 0; }

private:
    enum class Chunk { Data, Timeout, Ended, Failed };
    // Reads what the host has, waiting at most timeoutMs (-1: as long as it
    // takes), and decodes it.
    Chunk ReadChunk(int timeoutMs, bool lineMode);
    void Decode(std::string_view bytes, bool lineMode);
    // Waits a moment for the rest of an escape sequence cut off at the end.
    void CompleteEscapeSequence();
    void Deliver(wchar_t* buffer, DWORD count, DWORD* read);

    int fd_;
    std::mutex mutex_;        // one reader at a time
    std::string undecoded_;   // the start of a UTF-8 sequence
    std::wstring decoded_;    // characters not handed out yet
    std::atomic<std::size_t> pending_{0};
};

class ConsoleStream final : public Waitable {
public:
    ConsoleStream(int fd, StreamKind kind) : fd_(fd), kind_(kind), input_(fd) {}

    int fd() const { return fd_; }
    StreamKind kind() const { return kind_; }
    ConsoleInput& input() { return input_; }
    // Held while one write goes out whole, so writers never interleave.
    std::mutex& writeLock() { return writeLock_; }

    // Input: signalled while characters wait (buffered or at the host);
    // output: always signalled.
    DWORD Wait(DWORD timeout) override;

    // A destroying delete that does not destroy: CloseHandle's delete of a
    // standard handle leaves the object alive and the handle valid.
    static void operator delete(ConsoleStream*, std::destroying_delete_t) {}

private:
    int fd_;
    StreamKind kind_;
    ConsoleInput input_;
    std::mutex writeLock_;
};

// The stream behind a handle when it is a standard handle of that kind;
// otherwise nullptr with ERROR_INVALID_HANDLE.
ConsoleStream* StreamOf(HANDLE handle, StreamKind kind);
// Either kind.
ConsoleStream* AnyStreamOf(HANDLE handle);

}  // namespace platform::posix
