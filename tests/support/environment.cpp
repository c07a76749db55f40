/*
 * Changes the test process's environment through the POSIX setenv and unsetenv calls.
 */
#include "tests/support/environment.h"

#include <stdlib.h>

namespace testing_support {

// A nonzero last argument makes setenv replace any value the name already has.
void SetEnvironment(const std::string& name, const std::string& value) { ::setenv(name.c_str(), value.c_str(), 1); }

void UnsetEnvironment(const std::string& name) { ::unsetenv(name.c_str()); }

}  // namespace testing_support
