// The shortcut reader on arbitrary bytes. Nothing may crash, hang or read out
// of bounds; a refusal must give a reason, and an accepted link written
// again by the writer must read back field for field the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "fuzz/throwaway_machine.h"
#include "platform/shell_link.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // 8-bit strings are read in the machine's ANSI code page.
    fuzzing::UseThrowawayMachine("lnk-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span bytes(reinterpret_cast<const std::byte*>(data), size);
    std::string reason;
    const auto link = platform::ReadShellLink(bytes, &reason);
    if (!link) {
        if (reason.empty()) std::abort();
        return 0;
    }
    const auto written = platform::WriteShellLink(*link);
    if (!written) std::abort();
    const auto again = platform::ReadShellLink(*written);
    if (!again || *again != *link) std::abort();
    return 0;
}
