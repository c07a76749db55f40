// Saving a key to a hive file and restoring a key from one: the system's own
// hive format and calls. The file's path is walked first (path_walk.h), so
// that neither goes through a link, and a saved file is confirmed to lie
// where it was walked to.

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/registry.h"
#include "platform/security.h"
#include "platform/win32/path_walk.h"
#include "platform/win32/registry_handles.h"

namespace platform {

namespace {

using win32::Code;
using win32::NativeKey;
namespace registry = win32::registry;

bool NamesAFile(const wchar_t* file) { return file != nullptr && *file != L'\0'; }

// The file's path walked; the walk's error as a registry code when it fails.
std::optional<win32::WalkedPath> WalkToFile(const wchar_t* file, LONG& error) {
    auto walk = win32::WalkedPath::ToEntry(file);
    if (!walk) error = Code(::GetLastError());
    return walk;
}

}  // namespace

// The system refuses a save without the backup privilege enabled and a
// restore without the restore privilege too; asking first keeps a fault rule
// from being spent on a call that could not have gone ahead.
LONG RegSaveKeyW(HKEY key, const wchar_t* file) {
    if (!IsPrivilegeEnabled(L"SeBackupPrivilege")) return Code(ERROR_PRIVILEGE_NOT_HELD);
    if (!NamesAFile(file)) return Code(ERROR_INVALID_PARAMETER);
    const auto target = registry::TargetName(key);
    if (const auto injected = registry::InjectedFailure(faults::Operation::RegistrySave, target)) return *injected;
    LONG error = ERROR_SUCCESS;
    auto walk = WalkToFile(file, error);
    if (!walk) return error;
    walk->releaseEntry();
    const wchar_t* full = walk->fullPath().c_str();
    const LONG saved = Code(::RegSaveKeyW(NativeKey(key), full, nullptr));
    if (saved == ERROR_SUCCESS && !walk->ConfirmMade(full, true)) return Code(::GetLastError());
    return saved;
}

LONG RegRestoreKeyW(HKEY key, const wchar_t* file, DWORD flags) {
    if (!IsPrivilegeEnabled(L"SeRestorePrivilege")) return Code(ERROR_PRIVILEGE_NOT_HELD);
    // Volatile and refreshing restores would make keys the layer does not know.
    if ((flags & ~static_cast<DWORD>(REG_FORCE_RESTORE)) != 0) return Code(ERROR_INVALID_PARAMETER);
    if (!NamesAFile(file)) return Code(ERROR_INVALID_PARAMETER);
    const auto target = registry::TargetName(key);
    if (const auto injected = registry::InjectedFailure(faults::Operation::RegistryRestore, target)) {
        return *injected;
    }
    LONG error = ERROR_SUCCESS;
    const auto walk = WalkToFile(file, error);
    if (!walk) return error;
    return Code(::RegRestoreKeyW(NativeKey(key), walk->fullPath().c_str(), flags));
}

}  // namespace platform
