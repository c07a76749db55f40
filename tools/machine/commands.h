// Sub-commands of the machine tool, one file each. Each takes the arguments
// after its own name and returns the process exit code; wrong arguments
// print the usage line of the sub-command and return 2.
#pragma once

#include <span>
#include <string>

namespace machine_tool {

using Args = std::span<const std::string>;

int RunInit(Args args);
int RunSet(Args args);
int RunGet(Args args);
int RunPath(Args args);
int RunReg(Args args);
int RunAttrib(Args args);
int RunAcl(Args args);
int RunLnk(Args args);
int RunUlog(Args args);
int RunRun(Args args);
int RunAccess(Args args);
int RunAsUser(Args args);

// Prints "usage: machine LINE" to standard error and returns 2.
int Usage(const char* line);

}  // namespace machine_tool
