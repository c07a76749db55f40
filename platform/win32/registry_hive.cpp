// Saving a key to a hive file and restoring a key from one: the system's own
// hive format and calls.

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/registry.h"
#include "platform/security.h"
#include "platform/win32/registry_handles.h"

namespace platform {

namespace {

using win32::Code;
using win32::NativeKey;
namespace registry = win32::registry;

bool NamesAFile(const wchar_t* file) { return file != nullptr && *file != L'\0'; }

}  // namespace

// The system refuses a save without the backup privilege enabled and a
// restore without the restore privilege too; asking first keeps a fault rule
// from being spent on a call that could not have gone ahead.
LONG RegSaveKeyW(HKEY key, const wchar_t* file) {
    if (!IsPrivilegeEnabled(L"SeBackupPrivilege")) return Code(ERROR_PRIVILEGE_NOT_HELD);
    if (!NamesAFile(file)) return Code(ERROR_INVALID_PARAMETER);
    const auto target = registry::TargetName(key);
    if (const auto injected = registry::InjectedFailure(faults::Operation::RegistrySave, target)) return *injected;
    return Code(::RegSaveKeyW(NativeKey(key), file, nullptr));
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
    return Code(::RegRestoreKeyW(NativeKey(key), file, flags));
}

}  // namespace platform
