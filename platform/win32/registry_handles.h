// Registry key handles of the Windows layer. A key handle is the system's
// own, bit for bit. Beside it the layer keeps the name each handle was
// opened by (HKEY_LOCAL_MACHINE\Software\...), because the fault rules name
// keys that way and the system tells no handle's name in that form.
//
// Include it last: it brings in the system's headers.
#pragma once

#include <optional>
#include <string>

#include "platform/faults.h"
#include "platform/registry.h"
#include "platform/win32/windows_api.h"

namespace platform::win32 {

inline ::HKEY NativeKey(platform::HKEY key) { return reinterpret_cast<::HKEY>(key); }
inline platform::HKEY OurKey(::HKEY key) { return reinterpret_cast<platform::HKEY>(key); }

// The registry calls return the system's status as the layer's code.
inline platform::LONG Code(::LONG status) { return static_cast<platform::LONG>(status); }

}  // namespace platform::win32

namespace platform::win32::registry {

// The four predefined keys of the layer: always open, never closed.
bool IsPredefined(platform::HKEY key);

// The full name of key\subKey (subKey null or empty: of key itself), one
// trailing backslash dropped. nullopt for a handle the layer did not give
// out, which the system then refuses on its own.
std::optional<std::wstring> TargetName(platform::HKEY key, const wchar_t* subKey = nullptr);

// Records the name of a handle just opened, and drops it when closed.
void Remember(platform::HKEY key, std::wstring name);
void Forget(platform::HKEY key);

// The code a test's fault rule makes this operation on this key fail with;
// nothing for a handle without a name.
std::optional<platform::LONG> InjectedFailure(faults::Operation operation, const std::optional<std::wstring>& target);

}  // namespace platform::win32::registry
