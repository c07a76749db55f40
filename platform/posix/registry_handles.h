// Handles of the registry: the predefined root keys and the handles that
// RegOpenKeyExW and RegCreateKeyExW give out. Internal to the registry
// implementation.
#pragma once

#include <string>

#include "platform/posix/registry_store.h"
#include "platform/registry.h"

namespace platform::posix::registry {

// Deepest level a key may lie below its root, as on Windows.
inline constexpr unsigned kMaxDepth = 512;

// What a handle names, as the caller addressed it.
struct HandleName {
    std::wstring path;       // full name, e.g. HKEY_LOCAL_MACHINE\Software\Quillon
    unsigned depth = 0;      // levels below the root of the database
    bool predefined = false;
};

// A handle's name, without touching the database. ERROR_INVALID_HANDLE for
// null, closed or unknown handles.
LONG NameOf(HKEY key, HandleName& name);

// The key a handle names, now. ERROR_KEY_DELETED when the key of an open
// handle is gone; ERROR_FILE_NOT_FOUND when a predefined key's target is.
LONG Resolve(Store& store, HKEY key, KeyId& id);

// A new handle on a key.
HKEY NewHandle(KeyId id, HandleName name);

// Closes an open handle; the predefined keys stay open. False for a handle
// that is not open.
bool CloseRegistryHandle(HKEY key);

}  // namespace platform::posix::registry
