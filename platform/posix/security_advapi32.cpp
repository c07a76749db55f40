// The functions the system library "advapi32.dll" exports.

#include "platform/posix/system_modules.h"

namespace platform::posix {

std::span<const SystemExport> Advapi32Exports() { return {}; }

}  // namespace platform::posix
