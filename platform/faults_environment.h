// Where a process's first fault rules come from besides Add(): each system's
// layer says (posix/faults_environment.cpp, win32/faults_environment.cpp).
#pragma once

#include <vector>

#include "platform/faults.h"

namespace platform::faults::detail {

// Read once, at the first call that asks for the rules.
std::vector<Rule> RulesFromEnvironment();

}  // namespace platform::faults::detail
