// The user's and the system's locale settings, and the thread's locale:
// the system's own.
#include "platform/locale.h"
#include "platform/locale_table.h"
#include "platform/win32/windows_api.h"

namespace platform {

LANGID GetUserDefaultLangID() { return ::GetUserDefaultLangID(); }
LCID GetUserDefaultLCID() { return ::GetUserDefaultLCID(); }
LANGID GetSystemDefaultLangID() { return ::GetSystemDefaultLangID(); }
LCID GetSystemDefaultLCID() { return ::GetSystemDefaultLCID(); }
UINT GetACP() { return ::GetACP(); }

LCID GetThreadLocale() { return ::GetThreadLocale(); }
bool SetThreadLocale(LCID locale) { return ::SetThreadLocale(locale) != FALSE; }

// The system resolves the default locales itself; this stays for the
// layer's table, which names the user's locale for them.
LCID locale_table::ResolveLocale(LCID lcid) {
    switch (lcid) {
    case 0:  // LOCALE_NEUTRAL
    case LOCALE_USER_DEFAULT:
    case LOCALE_SYSTEM_DEFAULT: return ::GetUserDefaultLCID();
    default: return lcid;
    }
}

}  // namespace platform
