// Text of a code page to wide text: the system's own conversion.
#include "platform/locale.h"
#include "platform/win32/windows_api.h"

namespace platform {

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* source, int count, wchar_t* destination,
                        int destinationSize) {
    return ::MultiByteToWideChar(codePage, flags, source, count, destination, destinationSize);
}

}  // namespace platform
