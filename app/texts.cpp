#include "app/texts.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/executable_name.h"
#include "app/identity.h"
#include "app/languages.h"
#include "platform/locale.h"
#include "platform/resources.h"
#include "platform/text.h"

namespace app {

namespace {

constexpr unsigned kFrenchBase = 1000;
constexpr unsigned kEnglishBase = 2000;

// The marker of an entry not translated in its block.
bool IsUntranslated(unsigned resourceId) { return platform::LoadStringText(nullptr, resourceId) == L"#"; }

std::string Narrow(std::wstring_view text) { return platform::WideToUtf8(text); }

std::wstring& Title() {
    static std::wstring title = ExecutableBaseName();
    return title;
}

}  // namespace

unsigned TextId(unsigned text) {
    const int language = CurrentLanguage().language;
    // French is the last resort and is never checked for the marker.
    if (language == kFrench) return kFrenchBase + text;

    const bool ownTexts = HasInstallerTexts(language);
    const unsigned candidate = ownTexts ? 1000 * LanguageBlock(language) + text : kEnglishBase + text;
    const bool english = !ownTexts || language == kEnglish;

    if (!IsUntranslated(candidate)) return candidate;
    if (english) return kFrenchBase + text;
    if (!IsUntranslated(kEnglishBase + text)) return kEnglishBase + text;
    return kFrenchBase + text;
}

std::wstring Text(unsigned text) { return platform::LoadStringText(nullptr, TextId(text)); }

std::wstring FormatTextWithInserts(unsigned text, std::span<const std::wstring> inserts) {
    const std::wstring format = Text(text);
    if (format.empty()) throw std::logic_error("text " + std::to_string(text) + " is missing");
    const std::optional<std::wstring> formatted = platform::FormatMessageW(
        platform::FORMAT_MESSAGE_FROM_STRING | platform::FORMAT_MESSAGE_ARGUMENT_ARRAY, format, 0, 0, inserts);
    if (!formatted) {
        throw std::logic_error("text " + std::to_string(text) + " cannot be formatted: " + Narrow(format));
    }
    return *formatted;
}

std::wstring ApplicationTitle(bool withProduct) {
    std::wstring title = Text(0);
    if (withProduct) {
        title += L" \u2013 ";
        title += kProductDisplayNameWithVersion;
    }
    return title;
}

const std::wstring& CurrentApplicationTitle() { return Title(); }

void SetCurrentApplicationTitle(std::wstring title) { Title() = std::move(title); }

}  // namespace app
