#include "platform/random.h"

#include <algorithm>
#include <cstdint>

#include "platform/win32/system_libraries.h"
#include "platform/win32/windows_api.h"

#include <bcrypt.h>

namespace platform {

namespace {

// The few failures the generator reports, as the error the thread keeps.
::DWORD ErrorOf(NTSTATUS status) {
    switch (static_cast<std::uint32_t>(status)) {
    case 0xC000000Du: return ERROR_INVALID_PARAMETER;  // STATUS_INVALID_PARAMETER
    case 0xC0000008u: return ERROR_INVALID_HANDLE;     // STATUS_INVALID_HANDLE
    case 0xC0000017u: return ERROR_NOT_ENOUGH_MEMORY;  // STATUS_NO_MEMORY
    default: return ERROR_GEN_FAILURE;
    }
}

}  // namespace

// The system-preferred generator needs no algorithm handle. It takes at most
// a ULONG's worth per call.
bool GenerateRandom(std::span<std::byte> buffer) {
    static const win32::SystemFunction<decltype(&::BCryptGenRandom)> generate(L"bcrypt.dll", "BCryptGenRandom");
    const auto random = generate.get();
    if (random == nullptr) return false;
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const std::size_t piece = std::min<std::size_t>(buffer.size() - filled, 0x10000000u);
        const NTSTATUS status = random(nullptr, reinterpret_cast<PUCHAR>(buffer.data() + filled),
                                       static_cast<ULONG>(piece), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (status < 0) {
            ::SetLastError(ErrorOf(status));
            return false;
        }
        filled += piece;
    }
    return true;
}

}  // namespace platform
