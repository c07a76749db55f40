#include "app/texts.h"

#include <optional>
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

std::wstring& Title() {
    static std::wstring title = ExecutableBaseName();
    return title;
}

// What is shown for a text that cannot be had (a resource the system failed
// to find, say): its number and its inserts, built without any resource, so
// that the run goes on and its log still says what happened.
std::wstring BareText(unsigned text, std::span<const std::wstring> inserts) {
    std::wstring bare = L"Text " + std::to_wstring(text);
    for (std::size_t i = 0; i < inserts.size(); ++i) bare += (i == 0 ? L": " : L", ") + inserts[i];
    return bare;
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
    std::optional<std::wstring> formatted;
    if (!format.empty()) {
        formatted = platform::FormatMessageW(
            platform::FORMAT_MESSAGE_FROM_STRING | platform::FORMAT_MESSAGE_ARGUMENT_ARRAY, format, 0, 0, inserts);
    }
    return formatted ? *formatted : BareText(text, inserts);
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
