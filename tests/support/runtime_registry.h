// The graphics runtime's registry values, where the machine keeps its
// version and the stand-in DSetup.dll records its runs: set and read by the
// tests of the runtime setup.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/text.h"

namespace testing_support {

inline constexpr const wchar_t* kRuntimeKey = L"Software\\Microsoft\\DirectX";

inline void SetRuntimeValue(const wchar_t* name, platform::DWORD type, const void* data, platform::DWORD size) {
    platform::HKEY key = nullptr;
    ASSERT_EQ(platform::RegCreateKeyExW(platform::HKEY_LOCAL_MACHINE, kRuntimeKey, 0, platform::KEY_ALL_ACCESS, &key,
                                        nullptr),
              0);
    EXPECT_EQ(platform::RegSetValueExW(key, name, type, static_cast<const platform::BYTE*>(data), size), 0);
    platform::RegCloseKey(key);
}

// "4.09.00.0904" and the like, as REG_SZ.
inline void SetRuntimeVersion(const std::wstring& text) {
    const std::vector<std::byte> bytes = platform::WideToUtf16LeBytes(text, true);
    SetRuntimeValue(L"Version", platform::REG_SZ, bytes.data(), static_cast<platform::DWORD>(bytes.size()));
}

inline void SetRuntimeNumber(const wchar_t* name, platform::DWORD value) {
    SetRuntimeValue(name, platform::REG_DWORD, &value, sizeof value);
}

// A REG_DWORD of the runtime key; nullopt when it is not there.
inline std::optional<platform::DWORD> RuntimeNumber(const wchar_t* name) {
    platform::HKEY key = nullptr;
    if (platform::RegOpenKeyExW(platform::HKEY_LOCAL_MACHINE, kRuntimeKey, 0, platform::KEY_READ, &key) != 0) {
        return std::nullopt;
    }
    platform::DWORD type = 0;
    platform::DWORD value = 0;
    platform::DWORD size = sizeof value;
    const bool read =
        platform::RegQueryValueExW(key, name, &type, reinterpret_cast<platform::BYTE*>(&value), &size) == 0;
    platform::RegCloseKey(key);
    return read ? std::optional<platform::DWORD>(value) : std::nullopt;
}

}  // namespace testing_support
