// Changing the test process's environment, as the C library's getenv then
// sees it (each system has its own call for it).
#pragma once

#include <string>

namespace testing_support {

void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);

}  // namespace testing_support
