// The Windows programs take no fault rules from the environment. A standard
// user can set variables (HKCU\Environment) that the same account's elevated
// programs inherit: the shipped installer must not let them change what it
// does. Tests there use faults::Add in process.

#include "platform/faults_environment.h"

namespace platform::faults::detail {

std::vector<Rule> RulesFromEnvironment() { return {}; }

}  // namespace platform::faults::detail
