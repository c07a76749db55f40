// Keys: opening, creating, closing, deleting and enumerating them, in the
// system's registry. A test's fault rule is asked first, at the same points
// as on the machine, so that the same failure paths can be driven here.

#include <array>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/registry.h"
#include "platform/win32/registry_handles.h"

namespace platform {

namespace {

using win32::Code;
using win32::NativeKey;
using win32::OurKey;
namespace registry = win32::registry;

// A key name has at most 255 characters.
constexpr ::DWORD kKeyNameRoom = 256;

// The layer has one view, a 32-bit program's: a 64-bit build of the same
// programs sees the keys the shipped 32-bit one sees.
::REGSAM InOneView(REGSAM access) { return (access & ~::REGSAM{KEY_WOW64_64KEY}) | KEY_WOW64_32KEY; }

// Hands out a handle the system opened, with the name it was opened by.
void Give(::HKEY opened, const std::optional<std::wstring>& target, HKEY* result) {
    *result = OurKey(opened);
    registry::Remember(*result, target.value_or(std::wstring()));
}

}  // namespace

LONG RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD options, REGSAM access, HKEY* result) {
    if (result == nullptr) return Code(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    const auto target = registry::TargetName(key, subKey);
    if (const auto injected = registry::InjectedFailure(faults::Operation::RegistryOpen, target)) return *injected;
    ::HKEY opened = nullptr;
    const LONG error = Code(::RegOpenKeyExW(NativeKey(key), subKey, options, InOneView(access), &opened));
    if (error != ERROR_SUCCESS) return error;
    Give(opened, target, result);
    return error;
}

LONG RegCreateKeyExW(HKEY key, const wchar_t* subKey, DWORD options, REGSAM access, HKEY* result,
                     DWORD* disposition) {
    if (result == nullptr) return Code(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    // Only non-volatile keys are made; asking for anything else is refused
    // rather than given something the rest of the layer does not know.
    if (options != REG_OPTION_NON_VOLATILE) return Code(ERROR_INVALID_PARAMETER);
    const auto target = registry::TargetName(key, subKey);
    if (const auto injected = registry::InjectedFailure(faults::Operation::RegistryOpen, target)) return *injected;

    // An existing key is only opened, so that a write fault hits the
    // creation of a key and never the opening of one.
    ::HKEY opened = nullptr;
    ::DWORD outcome = REG_OPENED_EXISTING_KEY;
    LONG error = Code(::RegOpenKeyExW(NativeKey(key), subKey, 0, InOneView(access), &opened));
    if (error == ERROR_FILE_NOT_FOUND) {
        if (const auto injected = registry::InjectedFailure(faults::Operation::RegistryWrite, target)) return *injected;
        error = Code(::RegCreateKeyExW(NativeKey(key), subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, InOneView(access),
                                       nullptr, &opened, &outcome));
    }
    if (error != ERROR_SUCCESS) return error;
    if (disposition != nullptr) *disposition = outcome;
    Give(opened, target, result);
    return error;
}

LONG RegCloseKey(HKEY key) {
    // The system would drop its cached handle of a predefined key, which
    // another thread may be using; the layer's predefined keys stay open.
    if (registry::IsPredefined(key)) return Code(ERROR_SUCCESS);
    const LONG error = Code(::RegCloseKey(NativeKey(key)));
    if (error == ERROR_SUCCESS) registry::Forget(key);
    return error;
}

LONG RegDeleteKeyW(HKEY key, const wchar_t* subKey) {
    if (subKey == nullptr) return Code(ERROR_INVALID_PARAMETER);
    const auto target = registry::TargetName(key, subKey);
    if (const auto injected = registry::InjectedFailure(faults::Operation::RegistryDelete, target)) return *injected;
    return Code(::RegDeleteKeyExW(NativeKey(key), subKey, InOneView(0), 0));
}

LONG RegDeleteTreeW(HKEY key, const wchar_t* subKey) {
    const auto target = registry::TargetName(key, subKey);
    if (const auto injected = registry::InjectedFailure(faults::Operation::RegistryDelete, target)) return *injected;
    if (subKey == nullptr || *subKey == L'\0') return Code(::RegDeleteTreeW(NativeKey(key), nullptr));
    // The system's call takes no view: the key is opened in the layer's
    // view, emptied, then deleted from there.
    ::HKEY opened = nullptr;
    LONG error = Code(::RegOpenKeyExW(NativeKey(key), subKey, 0,
                                      InOneView(DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE),
                                      &opened));
    if (error != ERROR_SUCCESS) return error;
    error = Code(::RegDeleteTreeW(opened, nullptr));
    ::RegCloseKey(opened);
    if (error != ERROR_SUCCESS) return error;
    return Code(::RegDeleteKeyExW(NativeKey(key), subKey, InOneView(0), 0));
}

LONG RegEnumKeyExW(HKEY key, DWORD index, std::wstring& name) {
    std::array<wchar_t, kKeyNameRoom> buffer{};
    ::DWORD length = kKeyNameRoom;
    const LONG error =
        Code(::RegEnumKeyExW(NativeKey(key), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr));
    if (error == ERROR_SUCCESS) name.assign(buffer.data(), length);
    return error;
}

LONG RegQueryInfoKeyW(HKEY key, DWORD* subKeys, DWORD* values) {
    ::DWORD subKeyCount = 0;
    ::DWORD valueCount = 0;
    const LONG error = Code(::RegQueryInfoKeyW(NativeKey(key), nullptr, nullptr, nullptr, &subKeyCount, nullptr,
                                               nullptr, &valueCount, nullptr, nullptr, nullptr, nullptr));
    if (error != ERROR_SUCCESS) return error;
    if (subKeys != nullptr) *subKeys = subKeyCount;
    if (values != nullptr) *values = valueCount;
    return error;
}

}  // namespace platform
