// Switching one privilege of the installer's own process token on or off,
// around the operations that need it (saving and restoring registry keys).
#pragma once

namespace app {

// True when the named privilege ("SeBackupPrivilege", ...) is now enabled
// (enable) or disabled (!enable); false on any failure, a privilege the
// token does not hold included. Only the enabled bit of the privilege's
// attributes changes.
bool SetPrivilege(const wchar_t* name, bool enable);

}  // namespace app
