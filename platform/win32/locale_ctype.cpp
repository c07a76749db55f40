// Character types: the system's own tables.
#include "platform/locale.h"
#include "platform/win32/windows_api.h"

namespace platform {

bool GetStringTypeW(DWORD infoType, const wchar_t* source, int count, WORD* charTypes) {
    return ::GetStringTypeW(infoType, source, count, charTypes) != FALSE;
}

}  // namespace platform
