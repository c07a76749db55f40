// Our machine changes nothing by itself: snapshots take all of it.
#include "tests/support/machine_snapshot.h"

namespace testing_support {

std::vector<std::wstring> SystemOwnPlaces() { return {}; }

}  // namespace testing_support
