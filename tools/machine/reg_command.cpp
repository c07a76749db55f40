#include "tools/machine/commands.h"
namespace machine_tool {
int RunReg(Args) { return Usage("reg query|add|delete KEY ..."); }
}  // namespace machine_tool
