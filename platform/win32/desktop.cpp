#include "platform/desktop.h"
#include "platform/win32/windows_api.h"

namespace platform {

// A service or a session without a visible window station cannot show
// the wizard.
bool HasDesktop() {
    USEROBJECTFLAGS flags{};
    const HWINSTA station = ::GetProcessWindowStation();
    if (station == nullptr) return false;
    if (!::GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr)) return true;
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

}  // namespace platform
