#include "app/registry_text.h"

#include <cstddef>
#include <span>
#include <vector>

#include "platform/error.h"
#include "platform/text.h"

namespace app {

RegistryKeyHolder::~RegistryKeyHolder() {
    if (key_ != nullptr) platform::RegCloseKey(key_);
}

bool OpenMachineKey(const std::wstring& subKey, platform::REGSAM access, RegistryKeyHolder& key) {
    return platform::RegOpenKeyExW(platform::HKEY_LOCAL_MACHINE, subKey.c_str(), 0,
                                   access | platform::KEY_WOW64_32KEY, key.out()) == platform::ERROR_SUCCESS;
}

namespace {

// Bytes of another type may happen to look like a terminated text (a number
// whose first byte is a letter); they are not one.
bool IsTextType(platform::DWORD type) { return type == platform::REG_SZ || type == platform::REG_EXPAND_SZ; }

}  // namespace

std::optional<std::wstring> ReadRegistryText(platform::HKEY key, const wchar_t* name) {
    platform::DWORD type = platform::REG_NONE;
    platform::DWORD size = 0;
    if (platform::RegQueryValueExW(key, name, &type, nullptr, &size) != platform::ERROR_SUCCESS) return std::nullopt;
    if (!IsTextType(type) || size == 0 || size % 2 != 0) return std::nullopt;
    std::vector<platform::BYTE> data(size);
    platform::DWORD read = size;
    // The value may have been replaced in between: its type counts again.
    if (platform::RegQueryValueExW(key, name, &type, data.data(), &read) != platform::ERROR_SUCCESS ||
        read != size || !IsTextType(type)) {
        return std::nullopt;
    }
    if (data[size - 2] != 0 || data[size - 1] != 0) return std::nullopt;
    const std::span<const std::byte> text(reinterpret_cast<const std::byte*>(data.data()), size - 2);
    std::wstring value = platform::Utf16LeBytesToWide(text);
    // Text after an earlier zero is not part of the value.
    const std::size_t end = value.find(L'\0');
    if (end != std::wstring::npos) value.resize(end);
    return value;
}

std::optional<platform::DWORD> ReadRegistryDword(platform::HKEY key, const wchar_t* name) {
    platform::BYTE data[4] = {};
    platform::DWORD size = sizeof(data);
    if (platform::RegQueryValueExW(key, name, nullptr, data, &size) != platform::ERROR_SUCCESS) return std::nullopt;
    if (size != sizeof(data)) return std::nullopt;
    return static_cast<platform::DWORD>(data[0]) | (static_cast<platform::DWORD>(data[1]) << 8) |
           (static_cast<platform::DWORD>(data[2]) << 16) | (static_cast<platform::DWORD>(data[3]) << 24);
}

}  // namespace app
