// Whether the system keeps who owns each file and what its list allows:
// Windows and our machine do; Wine makes both up from the Unix owner and
// permission bits, where every program of the prefix runs as the one Unix
// user, so no account there is kept apart from another.
#pragma once

namespace platform {

bool FileOwnersAreKept();

}  // namespace platform
