// Reading the values an earlier installation left in the registry. A value
// that is missing, of the wrong type or size, or not terminated counts as
// absent, never as an error.
#pragma once

#include <optional>
#include <string>

#include "platform/registry.h"
#include "platform/types.h"

namespace app {

// An open registry key, closed on every path out of the scope.
class RegistryKeyHolder {
public:
    RegistryKeyHolder() = default;
    RegistryKeyHolder(const RegistryKeyHolder&) = delete;
    RegistryKeyHolder& operator=(const RegistryKeyHolder&) = delete;
    ~RegistryKeyHolder();

    platform::HKEY get() const { return key_; }
    platform::HKEY* out() { return &key_; }
    explicit operator bool() const { return key_ != nullptr; }

private:
    platform::HKEY key_ = nullptr;
};

// Opens HKEY_LOCAL_MACHINE\subKey in the 32-bit view; false when it cannot
// be opened (missing or refused alike).
bool OpenMachineKey(const std::wstring& subKey, platform::REGSAM access, RegistryKeyHolder& key);

// A text value (REG_SZ or REG_EXPAND_SZ, the latter not expanded) whose
// stored size is even and non-zero and whose last character is the
// terminating zero; the text without it.
std::optional<std::wstring> ReadRegistryText(platform::HKEY key, const wchar_t* name);

// A value of exactly four bytes, whatever its type.
std::optional<platform::DWORD> ReadRegistryDword(platform::HKEY key, const wchar_t* name);

}  // namespace app
