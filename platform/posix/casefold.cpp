#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

#include "platform/text.h"

namespace platform {

wchar_t FoldCase(wchar_t c) {
    if (c < 0x80) return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
    // A fixed Unicode locale, so that the fold does not change when the
    // installer switches the runtime locale for its current language.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (unicode == nullptr) return c;
    return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), unicode));
}

}  // namespace platform
