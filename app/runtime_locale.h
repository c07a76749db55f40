// The C and C++ runtime locale that follows the installer's current language,
// so that collation, character classes, money and dates suit the language.
#pragma once

#include <string>

#include "platform/types.h"

namespace app {

// The system's name of a locale ("de-DE"); empty when it has none.
std::wstring SystemLocaleName(platform::LCID locale);

// Applies the locale to the runtime: the C++ global locale takes its
// collation, character-type, monetary and time facets (numbers stay classic),
// and the C library's locale is reset to "C" and then takes the same four
// categories. A locale the runtime does not support falls back to the user's
// default runtime locale, then to the classic one.
void ApplyRuntimeLocale(platform::LCID locale);

}  // namespace app
