// The handle table. Handles are checked against the table before use, so a
// stale or made-up handle gives ERROR_INVALID_HANDLE instead of a crash.

#include "platform/posix/registry_handles.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/error.h"

namespace platform {

// An open key: the row it was opened on and the name it was opened by.
class RegistryKey {
public:
    RegistryKey(posix::registry::KeyId keyId, posix::registry::HandleName keyName)
        : id(keyId), name(std::move(keyName)) {}
    posix::registry::KeyId id;
    posix::registry::HandleName name;
};

}  // namespace platform

namespace platform::posix::registry {

namespace {

struct Predefined {
    HKEY handle;
    const wchar_t* name;
    const wchar_t* root;
    const wchar_t* below;  // path of the target below root, backslash-separated
    unsigned depth;
};

// HKEY_CLASSES_ROOT shows HKEY_LOCAL_MACHINE\Software\Classes. HKEY_CURRENT_USER
// is a root of its own rather than a view of HKEY_USERS: the machine has one
// user.
const Predefined* FindPredefined(HKEY key) {
    static const Predefined table[] = {
        {HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT", L"HKEY_LOCAL_MACHINE", L"Software\\Classes", 2},
        {HKEY_CURRENT_USER, L"HKEY_CURRENT_USER", L"HKEY_CURRENT_USER", L"", 0},
        {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE", L"HKEY_LOCAL_MACHINE", L"", 0},
        {HKEY_USERS, L"HKEY_USERS", L"HKEY_USERS", L"", 0},
    };
    for (const auto& entry : table) {
        if (entry.handle == key) return &entry;
    }
    return nullptr;
}

struct Table {
    std::mutex mutex;
    std::unordered_map<HKEY, std::unique_ptr<RegistryKey>> open;
};

Table& Handles() {
    static Table* table = new Table;  // never destroyed: handles may be closed during exit
    return *table;
}

LONG ResolvePredefined(Store& store, const Predefined& entry, KeyId& id) {
    const auto root = store.Root(entry.root);
    if (!root) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    id = *root;
    std::wstring_view rest = entry.below;
    while (!rest.empty()) {
        const auto separator = rest.find(L'\\');
        const auto child = store.Child(id, rest.substr(0, separator));
        if (!child) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
        id = child->id;
        rest = separator == std::wstring_view::npos ? std::wstring_view{} : rest.substr(separator + 1);
    }
    return static_cast<LONG>(ERROR_SUCCESS);
}

}  // namespace

LONG NameOf(HKEY key, HandleName& name) {
    if (const Predefined* entry = FindPredefined(key)) {
        name = HandleName{entry->name, entry->depth, true};
        return static_cast<LONG>(ERROR_SUCCESS);
    }
    Table& table = Handles();
    std::lock_guard guard(table.mutex);
    const auto it = table.open.find(key);
    if (it == table.open.end()) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    name = it->second->name;
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG Resolve(Store& store, HKEY key, KeyId& id) {
    if (const Predefined* entry = FindPredefined(key)) return ResolvePredefined(store, *entry, id);
    {
        Table& table = Handles();
        std::lock_guard guard(table.mutex);
        const auto it = table.open.find(key);
        if (it == table.open.end()) return static_cast<LONG>(ERROR_INVALID_HANDLE);
        id = it->second->id;
    }
    return store.Exists(id) ? static_cast<LONG>(ERROR_SUCCESS) : static_cast<LONG>(ERROR_KEY_DELETED);
}

HKEY NewHandle(KeyId id, HandleName name) {
    name.predefined = false;
    auto key = std::make_unique<RegistryKey>(id, std::move(name));
    HKEY handle = key.get();
    Table& table = Handles();
    std::lock_guard guard(table.mutex);
    table.open.emplace(handle, std::move(key));
    return handle;
}

bool CloseRegistryHandle(HKEY key) {
    if (FindPredefined(key) != nullptr) return true;
    Table& table = Handles();
    std::lock_guard guard(table.mutex);
    return table.open.erase(key) > 0;
}

}  // namespace platform::posix::registry
