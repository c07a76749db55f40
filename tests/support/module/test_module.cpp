// A library for the module tests: loaded by its Windows path, its
// functions found by name.

#include "platform/exports.h"

extern "C" PLATFORM_EXPORT int TestModuleAnswer() { return 42; }
