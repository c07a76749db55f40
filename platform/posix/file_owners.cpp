#include "platform/file_owners.h"

namespace platform {

bool FileOwnersAreKept() { return true; }

}  // namespace platform
