// Values: reading, writing, deleting and enumerating them. The bytes are kept
// exactly as the caller gave them, whatever the type says.

#include <algorithm>
#include <string>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/posix/access_enforce.h"
#include "platform/posix/registry_handles.h"
#include "platform/posix/registry_store.h"
#include "platform/registry.h"

namespace platform {

namespace {

namespace registry = posix::registry;
using registry::KeyId;
using registry::Store;
using registry::Code;
using registry::kMaxKeyName;
using registry::kMaxValueName;

std::wstring_view ValueName(const wchar_t* name) { return name == nullptr ? std::wstring_view{} : name; }

// The full name of the key of a handle, for fault rules.
LONG KeyPath(HKEY key, std::wstring& path) {
    registry::HandleName name;
    if (const LONG error = registry::NameOf(key, name)) return error;
    path = name.path;
    return Code(ERROR_SUCCESS);
}

}  // namespace

LONG RegQueryValueExW(HKEY key, const wchar_t* name, DWORD* type, BYTE* data, DWORD* size) {
    if (data != nullptr && size == nullptr) return Code(ERROR_INVALID_PARAMETER);
    registry::ValueRow value;
    const LONG error = registry::InTransaction(registry::Access::Read, [&](Store& store) {
        KeyId id = 0;
        if (const LONG failed = registry::Resolve(store, key, id)) return failed;
        auto found = store.Value(id, ValueName(name));
        if (!found) return Code(ERROR_FILE_NOT_FOUND);
        value = std::move(*found);
        return Code(ERROR_SUCCESS);
    });
    if (error != Code(ERROR_SUCCESS)) return error;

    const auto needed = static_cast<DWORD>(value.data.size());
    if (type != nullptr) *type = value.type;
    if (size == nullptr) return Code(ERROR_SUCCESS);
    if (data != nullptr && *size < needed) {
        *size = needed;
        return Code(ERROR_MORE_DATA);
    }
    if (data != nullptr) std::copy(value.data.begin(), value.data.end(), data);
    *size = needed;
    return Code(ERROR_SUCCESS);
}

LONG RegSetValueExW(HKEY key, const wchar_t* name, DWORD type, const BYTE* data, DWORD size) {
    if (data == nullptr && size != 0) return Code(ERROR_INVALID_PARAMETER);
    if (ValueName(name).size() > kMaxValueName) return Code(ERROR_INVALID_PARAMETER);
    std::wstring path;
    if (const LONG error = KeyPath(key, path)) return error;
    if (const auto injected = faults::FailureFor(faults::Operation::RegistryWrite, path)) return Code(*injected);
    if (const LONG refused = registry::MayChangeKey(path)) return refused;
    const std::span<const BYTE> bytes(data, data == nullptr ? 0 : size);
    return registry::InTransaction(registry::Access::Write, [&](Store& store) {
        KeyId id = 0;
        if (const LONG failed = registry::Resolve(store, key, id)) return failed;
        store.PutValue(id, ValueName(name), type, bytes);
        return Code(ERROR_SUCCESS);
    });
}

LONG RegDeleteValueW(HKEY key, const wchar_t* name) {
    std::wstring path;
    if (const LONG error = KeyPath(key, path)) return error;
    if (const auto injected = faults::FailureFor(faults::Operation::RegistryDelete, path)) return Code(*injected);
    if (const LONG refused = registry::MayChangeKey(path)) return refused;
    return registry::InTransaction(registry::Access::Write, [&](Store& store) {
        KeyId id = 0;
        if (const LONG failed = registry::Resolve(store, key, id)) return failed;
        return store.RemoveValue(id, ValueName(name)) ? Code(ERROR_SUCCESS) : Code(ERROR_FILE_NOT_FOUND);
    });
}

LONG RegEnumValueW(HKEY key, DWORD index, std::wstring& name, DWORD* type, std::vector<BYTE>* data) {
    return registry::InTransaction(registry::Access::Read, [&](Store& store) {
        KeyId id = 0;
        if (const LONG failed = registry::Resolve(store, key, id)) return failed;
        auto value = store.ValueAt(id, index);
        if (!value) return Code(ERROR_NO_MORE_ITEMS);
        name = std::move(value->name);
        if (type != nullptr) *type = value->type;
        if (data != nullptr) *data = std::move(value->data);
        return Code(ERROR_SUCCESS);
    });
}

}  // namespace platform
