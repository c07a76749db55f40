// A host library for the module tests: loaded by its Windows path, its
// functions found by name.

extern "C" __attribute__((visibility("default"))) int TestModuleAnswer() { return 42; }
