// The system's form of the layer's SECURITY_ATTRIBUTES. Include it last:
// it brings in the system's headers.
#pragma once

#include "platform/security.h"
#include "platform/win32/windows_api.h"

namespace platform::win32 {

// The descriptor is the system's own binary form, handed over as it is.
inline ::SECURITY_ATTRIBUTES SystemAttributes(const platform::SECURITY_ATTRIBUTES& attributes) {
    ::SECURITY_ATTRIBUTES system{};
    system.nLength = sizeof system;
    system.lpSecurityDescriptor = attributes.lpSecurityDescriptor;
    system.bInheritHandle = attributes.bInheritHandle ? TRUE : FALSE;
    return system;
}

}  // namespace platform::win32
