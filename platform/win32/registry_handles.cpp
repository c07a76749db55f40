// The names of the open key handles, for the fault rules.

#include <cstdint>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/faults.h"
#include "platform/registry.h"
#include "platform/win32/registry_handles.h"

namespace platform::win32::registry {

namespace {

// The layer's predefined keys by their values, which are the system's (the
// system's headers take their names for macros).
struct Predefined {
    std::uintptr_t value;
    const wchar_t* name;
};
constexpr Predefined kPredefined[] = {
    {0x80000000u, L"HKEY_CLASSES_ROOT"},
    {0x80000001u, L"HKEY_CURRENT_USER"},
    {0x80000002u, L"HKEY_LOCAL_MACHINE"},
    {0x80000003u, L"HKEY_USERS"},
};

// Compares the handle's bits with each table entry; nullptr for any other handle, which then goes
// to the map of opened names.
const wchar_t* PredefinedName(platform::HKEY key) {
    for (const auto& entry : kPredefined) {
        if (reinterpret_cast<std::uintptr_t>(key) == entry.value) return entry.name;
    }
    return nullptr;
}

struct Names {
    std::mutex mutex;
    // One name per open handle; a handle value the system hands out again replaces the earlier
    // name through insert_or_assign.
    std::unordered_map<platform::HKEY, std::wstring> open;
};

Names& OpenNames() {
    static Names* names = new Names;  // never destroyed: keys may be closed during exit
    return *names;
}

std::optional<std::wstring> NameOf(platform::HKEY key) {
    // Predefined keys are answered from the table without the lock; any other handle has a name
    // only between its Remember and its Forget.
    if (const wchar_t* name = PredefinedName(key)) return std::wstring(name);
    Names& names = OpenNames();
    std::lock_guard guard(names.mutex);
    const auto it = names.open.find(key);
    if (it == names.open.end()) return std::nullopt;
    return it->second;
}

}  // namespace

bool IsPredefined(platform::HKEY key) { return PredefinedName(key) != nullptr; }

std::optional<std::wstring> TargetName(platform::HKEY key, const wchar_t* subKey) {
    auto name = NameOf(key);
    if (!name || subKey == nullptr) return name;
    std::wstring_view below(subKey);
    // Example: HKEY_CURRENT_USER with "Software\" gives "HKEY_CURRENT_USER\Software"; a subKey
    // that is empty or only one backslash leaves the key's own name.
    if (!below.empty() && below.back() == L'\\') below.remove_suffix(1);
    if (!below.empty()) *name += L'\\' + std::wstring(below);
    return name;
}

void Remember(platform::HKEY key, std::wstring name) {
    // Predefined names come from the table, so they are never stored in the map.
    if (IsPredefined(key)) return;
    Names& names = OpenNames();
    std::lock_guard guard(names.mutex);
    names.open.insert_or_assign(key, std::move(name));
}

void Forget(platform::HKEY key) {
    Names& names = OpenNames();
    std::lock_guard guard(names.mutex);
    names.open.erase(key);
}

std::optional<platform::LONG> InjectedFailure(faults::Operation operation, const std::optional<std::wstring>& target) {
    // Without a name no rule can match, so the call goes on to the system.
    if (!target) return std::nullopt;
    if (const auto error = faults::FailureFor(operation, *target)) return static_cast<platform::LONG>(*error);
    return std::nullopt;
}

}  // namespace platform::win32::registry
