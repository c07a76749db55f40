// Processor features and the process's error mode.

#include <atomic>

#include "platform/module.h"
#include "platform/posix/machine.h"

namespace platform {

namespace {

inline constexpr DWORD kMmx = 3;
inline constexpr DWORD kSse = 6;

bool HostHas(DWORD feature) {
#if defined(__i386__) || defined(__x86_64__)
    switch (feature) {
    case kMmx: return __builtin_cpu_supports("mmx");
    case kSse: return __builtin_cpu_supports("sse");
    case PF_XMMI64_INSTRUCTIONS_AVAILABLE: return __builtin_cpu_supports("sse2");
    default: return false;
    }
#else
    (void)feature;
    return false;
#endif
}

std::atomic<UINT>& ErrorMode() {
    static std::atomic<UINT> mode{0};
    return mode;
}

}  // namespace

bool IsProcessorFeaturePresent(DWORD feature) {
    // SSE2 can be taken away by the machine's settings, to test the
    // installer's refusal on old processors.
    if (feature == PF_XMMI64_INSTRUCTIONS_AVAILABLE) {
        const auto setting = posix::GetSetting("cpu.sse2");
        if (setting && *setting == "yes") return true;
        if (setting && *setting == "no") return false;
    }
    return HostHas(feature);
}

UINT SetErrorMode(UINT mode) { return ErrorMode().exchange(mode); }

UINT GetErrorMode() { return ErrorMode().load(); }

}  // namespace platform
