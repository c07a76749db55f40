// The machine's system libraries are the layer's own and its libraries are
// loaded by their Windows paths: no search to limit.

#include "platform/library_search.h"

namespace platform {

void LimitLibrarySearchToSystemFolder() {}

}  // namespace platform
