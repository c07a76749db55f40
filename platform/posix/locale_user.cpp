// The user's and the system's locale settings, and the thread's locale.
#include <optional>

#include "platform/error.h"
#include "platform/locale.h"
#include "platform/locale_table.h"
#include "platform/posix/machine.h"

namespace platform {

namespace {

constexpr LCID kEnglishUnitedStates = 0x0409;
constexpr UINT kWesternCodePage = 1252;

// Unset until the thread chooses a locale; until then it follows the user's.
thread_local std::optional<LCID> threadLocale;

}  // namespace

LANGID GetUserDefaultLangID() {
    const auto value = posix::SettingNumber("user.langid");
    return value ? static_cast<LANGID>(*value & 0xFFFFu) : static_cast<LANGID>(kEnglishUnitedStates);
}

LCID GetUserDefaultLCID() {
    const auto value = posix::SettingNumber("user.lcid");
    return value ? static_cast<LCID>(*value) : kEnglishUnitedStates;
}

// The machine has one user; its system locale is the user's.
LANGID GetSystemDefaultLangID() { return GetUserDefaultLangID(); }
LCID GetSystemDefaultLCID() { return GetUserDefaultLCID(); }

UINT GetACP() {
    const auto value = posix::SettingNumber("system.acp");
    return value && *value != 0 ? static_cast<UINT>(*value) : kWesternCodePage;
}

LCID GetThreadLocale() { return threadLocale ? *threadLocale : GetUserDefaultLCID(); }

bool SetThreadLocale(LCID locale) {
    const LCID resolved = locale_table::ResolveLocale(locale);
    if (locale_table::FindByLcid(resolved) == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    threadLocale = resolved;
    return true;
}

LCID locale_table::ResolveLocale(LCID lcid) {
    switch (lcid) {
    case 0:  // LOCALE_NEUTRAL
    case LOCALE_USER_DEFAULT:
    case LOCALE_SYSTEM_DEFAULT: return GetUserDefaultLCID();
    default: return lcid;
    }
}

}  // namespace platform
