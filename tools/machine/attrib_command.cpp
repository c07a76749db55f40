#include "tools/machine/commands.h"
namespace machine_tool {
int RunAttrib(Args) { return Usage("attrib [+R|-R] WINPATH"); }
}  // namespace machine_tool
