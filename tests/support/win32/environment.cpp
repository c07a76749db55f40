// The C runtime's own call: it changes its copy (what getenv reads) and the
// process's environment together; an empty value removes the variable.
#include "tests/support/environment.h"

#include <stdlib.h>

namespace testing_support {

void SetEnvironment(const std::string& name, const std::string& value) { ::_putenv_s(name.c_str(), value.c_str()); }

void UnsetEnvironment(const std::string& name) { ::_putenv_s(name.c_str(), ""); }

}  // namespace testing_support
