// Saving a key to a file needs the backup privilege switched on, restoring
// one the restore privilege.
#pragma once

#include "tests/platform/switch_privilege.h"

namespace testing_support {

inline bool EnableHivePrivileges() {
    return SwitchPrivilege(L"SeBackupPrivilege", true) && SwitchPrivilege(L"SeRestorePrivilege", true);
}

}  // namespace testing_support
