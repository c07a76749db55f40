// A standard user can set variables (HKCU\Environment) that the same
// account's elevated programs inherit: a file they name may be that user's,
// or lie where that user can put one.

#include "platform/environment_files.h"

namespace platform {

bool EnvironmentFilesNeedTrust() { return true; }

}  // namespace platform
