// Where a process's first fault rules come from besides Add(): each system's
// layer says (posix/faults_environment.cpp, win32/faults_environment.cpp).
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/faults.h"

namespace platform::faults::detail {

// Read once, at the first call that asks for the rules.
std::vector<Rule> RulesFromEnvironment();

// The host file the process traces its countable calls to, if any.
std::optional<std::filesystem::path> TraceFileFromEnvironment();

}  // namespace platform::faults::detail
