// The installer's texts: one string table with a block of entries per
// language, looked up for the current language with fallback to English and
// then French for entries marked untranslated ("#").
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace app {

// The string resource id that holds text `text` for the current language.
unsigned TextId(unsigned text);

// Text `text` in the current language; empty when the resource is missing.
std::wstring Text(unsigned text);

// Text `text` with %1, %2, ... replaced by the inserts, by the system's
// message-formatting rules. A text that is missing, empty or cannot be
// formatted gives "Text N: insert1, insert2": the run never stops for want
// of a text.
std::wstring FormatTextWithInserts(unsigned text, std::span<const std::wstring> inserts);

template <typename... Inserts>
std::wstring FormatText(unsigned text, const Inserts&... inserts) {
    const std::vector<std::wstring> list{std::wstring(inserts)...};
    return FormatTextWithInserts(text, list);
}

// Text 0 ("Installer"), followed when asked by " – " and the product's
// display name with version.
std::wstring ApplicationTitle(bool withProduct);

// The process-wide application title: the caption of every message box.
// Until it is set, it is the running executable's name without extension.
const std::wstring& CurrentApplicationTitle();
void SetCurrentApplicationTitle(std::wstring title);

}  // namespace app
