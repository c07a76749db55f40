// Shell change notifications go to the system's shell.
#include "platform/shell.h"
#include "platform/win32/windows_api.h"

#include <shlobj.h>

namespace platform {

void SHChangeNotify(LONG eventId, UINT flags, const wchar_t* item1, const wchar_t* item2) {
    ::SHChangeNotify(eventId, flags, item1, item2);
}

}  // namespace platform
