// Program files in use. Windows refuses to open a program or library for
// writing while a process runs it or has it loaded (ERROR_SHARING_VIOLATION),
// so its contents cannot change under the running code; renaming it stays
// allowed. The machine marks an image in use with a shared lock of its open
// file description (an OFD lock), held by the loaded module or by the started
// process until it ends; the host releases it when the holder dies.
#pragma once

namespace platform::posix {

// Marks the file open at fd as an image in use for as long as this open
// file description lives (in this process and any child it passes to).
bool HoldImage(int fd);

// Whether some process holds the file open at fd as an image in use.
bool IsImageInUse(int fd);

}  // namespace platform::posix
