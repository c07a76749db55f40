// Values: reading, writing, deleting and enumerating them in the system's
// registry, which keeps the bytes exactly as given whatever the type says.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/registry.h"
#include "platform/win32/registry_handles.h"

namespace platform {

namespace {

using win32::Code;
using win32::NativeKey;
namespace registry = win32::registry;

// A value may grow between sizing and reading it; it is read again.
constexpr int kReadAttempts = 3;

// The longest value name (in characters, without terminator) and the
// largest value data (in bytes) of a key.
LONG LongestValue(HKEY key, ::DWORD& name, ::DWORD& data) {
    return Code(::RegQueryInfoKeyW(NativeKey(key), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   &name, &data, nullptr, nullptr));
}

}  // namespace

LONG RegQueryValueExW(HKEY key, const wchar_t* name, DWORD* type, BYTE* data, DWORD* size) {
    if (data != nullptr && size == nullptr) return Code(ERROR_INVALID_PARAMETER);
    ::DWORD kind = 0;
    ::DWORD length = size != nullptr ? *size : 0;
    const LONG error =
        Code(::RegQueryValueExW(NativeKey(key), name, nullptr, &kind, data, size != nullptr ? &length : nullptr));
    if (error != ERROR_SUCCESS && error != ERROR_MORE_DATA) return error;
    if (type != nullptr) *type = kind;
    if (size != nullptr) *size = length;
    return error;
}

LONG RegSetValueExW(HKEY key, const wchar_t* name, DWORD type, const BYTE* data, DWORD size) {
    if (data == nullptr && size != 0) return Code(ERROR_INVALID_PARAMETER);
    const auto target = registry::TargetName(key);
    if (const auto injected = registry::InjectedFailure(faults::Operation::RegistryWrite, target)) return *injected;
    return Code(::RegSetValueExW(NativeKey(key), name, 0, type, data, size));
}

LONG RegDeleteValueW(HKEY key, const wchar_t* name) {
    const auto target = registry::TargetName(key);
    if (const auto injected = registry::InjectedFailure(faults::Operation::RegistryDelete, target)) return *injected;
    return Code(::RegDeleteValueW(NativeKey(key), name));
}

LONG RegEnumValueW(HKEY key, DWORD index, std::wstring& name, DWORD* type, std::vector<BYTE>* data) {
    LONG error = Code(ERROR_MORE_DATA);
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        ::DWORD longestName = 0;
        ::DWORD longestData = 0;
        if (const LONG failed = LongestValue(key, longestName, longestData)) return failed;
        std::vector<wchar_t> nameBuffer(longestName + 1);
        // Never an empty buffer when the data is wanted: a null one would be
        // taken as "size only".
        std::vector<BYTE> dataBuffer(data != nullptr ? std::max<::DWORD>(longestData, 1) : 0);
        ::DWORD nameLength = static_cast<::DWORD>(nameBuffer.size());
        ::DWORD dataLength = static_cast<::DWORD>(dataBuffer.size());
        ::DWORD kind = 0;
        error = Code(::RegEnumValueW(NativeKey(key), index, nameBuffer.data(), &nameLength, nullptr, &kind,
                                     data != nullptr ? dataBuffer.data() : nullptr,
                                     data != nullptr ? &dataLength : nullptr));
        if (error == ERROR_MORE_DATA) continue;
        if (error != ERROR_SUCCESS) return error;
        name.assign(nameBuffer.data(), nameLength);
        if (type != nullptr) *type = kind;
        if (data != nullptr) data->assign(dataBuffer.begin(), dataBuffer.begin() + dataLength);
        return error;
    }
    return error;
}

}  // namespace platform
