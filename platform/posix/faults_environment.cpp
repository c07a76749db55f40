// The machine's processes take their fault rules from INSTALLER_FAULTS, so
// that a test can put faults into a program it starts.

#include "platform/faults_environment.h"

#include <cstdlib>

namespace platform::faults::detail {

std::vector<Rule> RulesFromEnvironment() {
    const char* text = std::getenv("INSTALLER_FAULTS");
    return text == nullptr ? std::vector<Rule>{} : ParseRules(text);
}

}  // namespace platform::faults::detail
