#include "app/no_earlier_log.h"

namespace app {

void NoEarlierLog::ReadLog(const std::optional<std::wstring>& /*path*/) {}

}  // namespace app
