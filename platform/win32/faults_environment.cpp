// The Windows programs take no fault rules and no trace file from the
// environment. A standard
// user can set variables (HKCU\Environment) that the same account's elevated
// programs inherit: the shipped installer must not let them change what it
// does. Tests there use faults::Add in process.

#include "platform/faults_environment.h"

namespace platform::faults::detail {

std::vector<Rule> RulesFromEnvironment() { return {}; }

std::optional<std::filesystem::path> TraceFileFromEnvironment() { return std::nullopt; }

}  // namespace platform::faults::detail
