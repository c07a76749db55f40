// On our POSIX machine the tests never run under Wine.
#include "tests/support/wine.h"

namespace testing_support {

bool RunningUnderWine() { return false; }

std::optional<std::wstring> WineHostDrivePath(const std::wstring&) { return std::nullopt; }

}  // namespace testing_support
