// The machine's programs take their environment from the test or the person
// that starts them, and the files it names are host files, outside the
// machine and its access rules.

#include "platform/environment_files.h"

namespace platform {

bool EnvironmentFilesNeedTrust() { return false; }

}  // namespace platform
