// The machine's processes take their fault rules from INSTALLER_FAULTS, and
// trace their countable calls to INSTALLER_TRACE, so that a test can put
// faults into a program it starts and learn which calls it makes.

#include "platform/faults_environment.h"

#include <cstdlib>

namespace platform::faults::detail {

std::vector<Rule> RulesFromEnvironment() {
    const char* text = std::getenv("INSTALLER_FAULTS");
    return text == nullptr ? std::vector<Rule>{} : ParseRules(text);
}

std::optional<std::filesystem::path> TraceFileFromEnvironment() {
    const char* path = std::getenv("INSTALLER_TRACE");
    if (path == nullptr || *path == '\0') return std::nullopt;
    return std::filesystem::path(path);
}

}  // namespace platform::faults::detail
