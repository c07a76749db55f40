// Keys: opening, creating, closing, deleting and enumerating them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A subkey path split into its names. Null and empty name the key itself; one
// trailing backslash is allowed; a leading or doubled one is not.
LONG SplitSubKey(const wchar_t* subKey, std::vector<std::wstring>& names) {
    names.clear();
    if (subKey == nullptr) return Code(ERROR_SUCCESS);
    std::wstring_view rest(subKey);
    if (!rest.empty() && rest.back() == L'\\') rest.remove_suffix(1);
    if (rest.empty()) return Code(ERROR_SUCCESS);
    while (true) {
        const auto separator = rest.find(L'\\');
        const std::wstring_view name = rest.substr(0, separator);
        if (name.empty()) return Code(ERROR_BAD_PATHNAME);
        if (name.size() > kMaxKeyName) return Code(ERROR_INVALID_PARAMETER);
        names.emplace_back(name);
        if (separator == std::wstring_view::npos) break;
        rest.remove_prefix(separator + 1);
    }
    return Code(ERROR_SUCCESS);
}

std::wstring Join(std::wstring path, const std::vector<std::wstring>& names) {
    for (const auto& name : names) path += L'\\' + name;
    return path;
}

std::optional<LONG> InjectedFailure(faults::Operation operation, const std::wstring& path) {
    if (const auto error = faults::FailureFor(operation, path)) return Code(*error);
    return std::nullopt;
}

// The handle's name and the subkey's names, checked, then the operation's
// injected failure, if a test asked for one. On success, *target holds the
// full name of key\subKey as written.
LONG Prepare(HKEY key, const wchar_t* subKey, faults::Operation operation, registry::HandleName& base,
             std::vector<std::wstring>& names, std::wstring& target) {
    if (const LONG error = registry::NameOf(key, base)) return error;
    if (const LONG error = SplitSubKey(subKey, names)) return error;
    if (base.depth + names.size() > registry::kMaxDepth) return Code(ERROR_INVALID_PARAMETER);
    target = Join(base.path, names);
    if (const auto injected = InjectedFailure(operation, target)) return *injected;
    return Code(ERROR_SUCCESS);
}

// Follows names down from the key of handle key. On success *id is the last
// level and *stored its full name with the case the keys were created with.
LONG Walk(Store& store, HKEY key, const registry::HandleName& base, const std::vector<std::wstring>& names,
          KeyId& id, std::wstring& stored) {
    if (const LONG error = registry::Resolve(store, key, id)) return error;
    stored = base.path;
    for (const auto& name : names) {
        const auto child = store.Child(id, name);
        if (!child) return Code(ERROR_FILE_NOT_FOUND);
        id = child->id;
        stored += L'\\' + child->name;
    }
    return Code(ERROR_SUCCESS);
}

// Removes the key itself (with everything below when tree is set). Roots and
// the target of a predefined key cannot be removed.
LONG RemoveKey(Store& store, KeyId id, bool viaPredefinedOnly, bool tree) {
    if (viaPredefinedOnly || store.IsRoot(id)) return Code(ERROR_ACCESS_DENIED);
    if (!tree && store.CountChildren(id) > 0) return Code(ERROR_ACCESS_DENIED);
    store.RemoveKey(id);
    return Code(ERROR_SUCCESS);
}

// Rights that change a key, its values or its security.
constexpr REGSAM kChangingRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | 0x00010000 /*DELETE*/ | 0x00040000 /*WRITE_DAC*/ |
                                   0x00080000 /*WRITE_OWNER*/ | 0x40000000 /*GENERIC_WRITE*/ | 0x10000000 /*GENERIC_ALL*/;

// A handle asked for with rights to change the key is refused where those
// changes would be.
LONG MayOpenFor(REGSAM access, const std::wstring& target) {
    if ((access & kChangingRights) == 0) return Code(ERROR_SUCCESS);
    return registry::MayChangeKey(target);
}

}  // namespace

// KEY_WOW64_32KEY and KEY_WOW64_64KEY are accepted and ignored: there is one
// view of the registry. Rights that change a key are checked for a standard
// user's process (see access_enforce.h); the handle does not keep them.
LONG RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD /*options*/, REGSAM access, HKEY* result) {
    if (result == nullptr) return Code(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    registry::HandleName base;
    std::vector<std::wstring> names;
    std::wstring target;
    if (const LONG error = Prepare(key, subKey, faults::Operation::RegistryOpen, base, names, target)) return error;

    KeyId id = 0;
    std::wstring stored;
    const LONG error = registry::InTransaction(registry::Access::Read, [&](Store& store) {
        return Walk(store, key, base, names, id, stored);
    });
    if (error != Code(ERROR_SUCCESS)) return error;
    if (const LONG refused = MayOpenFor(access, stored)) return refused;
    *result = registry::NewHandle(id, {stored, base.depth + static_cast<unsigned>(names.size()), false});
    return Code(ERROR_SUCCESS);
}

LONG RegCreateKeyExW(HKEY key, const wchar_t* subKey, DWORD options, REGSAM access, HKEY* result,
                     DWORD* disposition) {
    if (result == nullptr) return Code(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    // Only non-volatile keys exist; asking for anything else must not
    // silently give something else.
    if (options != REG_OPTION_NON_VOLATILE) return Code(ERROR_INVALID_PARAMETER);
    registry::HandleName base;
    std::vector<std::wstring> names;
    std::wstring target;
    if (const LONG error = Prepare(key, subKey, faults::Operation::RegistryOpen, base, names, target)) return error;

    // Whether a key is to be made is asked first, outside the write
    // transaction: a fault rule that holds the call must not hold the
    // registry's write lock meanwhile.
    KeyId id = 0;
    std::wstring stored;
    const LONG existing = registry::InTransaction(registry::Access::Read, [&](Store& store) {
        return Walk(store, key, base, names, id, stored);
    });
    if (existing == Code(ERROR_FILE_NOT_FOUND)) {
        if (const auto injected = InjectedFailure(faults::Operation::RegistryWrite, target)) return *injected;
    }
    bool created = false;
    const LONG error = registry::InTransaction(registry::Access::Write, [&](Store& store) {
        if (const LONG failed = registry::Resolve(store, key, id)) return failed;
        stored = base.path;
        for (const auto& name : names) {
            if (const auto child = store.Child(id, name)) {
                id = child->id;
                stored += L'\\' + child->name;
                continue;
            }
            if (!created) {
                if (const LONG refused = registry::MayChangeKey(stored)) return refused;
                created = true;
            }
            id = store.AddChild(id, name);
            stored += L'\\' + name;
        }
        return Code(ERROR_SUCCESS);
    });
    if (error != Code(ERROR_SUCCESS)) return error;
    if (const LONG refused = MayOpenFor(access, stored)) return refused;
    if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = registry::NewHandle(id, {stored, base.depth + static_cast<unsigned>(names.size()), false});
    return Code(ERROR_SUCCESS);
}

LONG RegCloseKey(HKEY key) {
    return registry::CloseRegistryHandle(key) ? Code(ERROR_SUCCESS) : Code(ERROR_INVALID_HANDLE);
}

namespace {

// Deletes the named key: alone (it must have no subkeys) or with its whole
// tree; a tree without a subkey name clears the key's own contents.
LONG DeleteKey(HKEY key, const wchar_t* subKey, bool tree) {
    registry::HandleName base;
    std::vector<std::wstring> names;
    std::wstring target;
    if (const LONG error = Prepare(key, subKey, faults::Operation::RegistryDelete, base, names, target)) return error;
    if (const LONG refused = registry::MayChangeKey(target)) return refused;
    return registry::InTransaction(registry::Access::Write, [&](Store& store) {
        KeyId id = 0;
        std::wstring stored;
        if (const LONG error = Walk(store, key, base, names, id, stored)) return error;
        if (tree && subKey == nullptr) {
            store.ClearKey(id);
            return Code(ERROR_SUCCESS);
        }
        return RemoveKey(store, id, base.predefined && names.empty(), tree);
    });
}

}  // namespace

LONG RegDeleteKeyW(HKEY key, const wchar_t* subKey) {
    if (subKey == nullptr) return Code(ERROR_INVALID_PARAMETER);
    return DeleteKey(key, subKey, false);
}

LONG RegDeleteTreeW(HKEY key, const wchar_t* subKey) { return DeleteKey(key, subKey, true); }

LONG RegEnumKeyExW(HKEY key, DWORD index, std::wstring& name) {
    return registry::InTransaction(registry::Access::Read, [&](Store& store) {
        KeyId id = 0;
        if (const LONG error = registry::Resolve(store, key, id)) return error;
        const auto child = store.ChildAt(id, index);
        if (!child) return Code(ERROR_NO_MORE_ITEMS);
        name = *child;
        return Code(ERROR_SUCCESS);
    });
}

LONG RegQueryInfoKeyW(HKEY key, DWORD* subKeys, DWORD* values) {
    return registry::InTransaction(registry::Access::Read, [&](Store& store) {
        KeyId id = 0;
        if (const LONG error = registry::Resolve(store, key, id)) return error;
        if (subKeys != nullptr) *subKeys = store.CountChildren(id);
        if (values != nullptr) *values = store.CountValues(id);
        return Code(ERROR_SUCCESS);
    });
}

}  // namespace platform
