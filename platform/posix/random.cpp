#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>

#include "platform/posix/host_error.h"

namespace platform {

bool GenerateRandom(std::span<std::byte> buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        // The generator may deliver less than asked (large requests, signals).
        const ssize_t got = ::getrandom(buffer.data() + filled, buffer.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return posix::FailFromErrno();
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace platform
