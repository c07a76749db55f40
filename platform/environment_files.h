// Files that the process's environment names for a run (the script view's
// script and transcript): whose they may be, each system's layer says
// (posix/environment_files.cpp, win32/environment_files.cpp).
#pragma once

namespace platform {

// True where such a file is one of the system's, named by a variable that a
// standard user may have set for the elevated run: the run must check who
// can change it before it reads or writes there. False where the variables
// come from whoever starts the program and name files outside the system's
// reach.
bool EnvironmentFilesNeedTrust();

}  // namespace platform
